/*
 * Converts UTF-8 text to another encoding through iconv and returns the bytes as data. An encoding
 * without an iconv name, or one that iconv cannot open, gives null, as does text with no exact
 * form unless lossy conversion is allowed.
 */
#include <Vantorel/Cocoa/NSString.h>

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

const char* iconvName(NSStringEncoding encoding)
{
    switch (encoding) {
    case NSASCIIStringEncoding:
        return "ASCII";
    case NSUTF8StringEncoding:
        return "UTF-8";
    case NSISOLatin1StringEncoding:
        return "ISO-8859-1";
    case NSMacOSRomanStringEncoding:
        return "MACINTOSH";
    case NSUTF16LittleEndianStringEncoding:
        return "UTF-16LE";
    case NSMacCyrillicStringEncoding:
        return "MAC-CYRILLIC";
    default:
        return nullptr;
    }
}

// The length of the UTF-8 sequence that starts with lead; 1 for a byte that starts none.
size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Owns an iconv handle for the length of one conversion. Copying is ruled out because two owners
// would close the same handle.
class Converter {
public:
    explicit Converter(const char* to) : handle_(iconv_open(to, "UTF-8")) { }
    ~Converter()
    {
        if (ok())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure with the value -1, not with null.
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in, '?' for what has no form when lossy; false when that happened unasked.
    bool convert(std::string_view in, bool lossy, std::vector<uint8_t>& out)
    {
        // iconv takes a pointer to non-const but does not write to the input.
        char* input = const_cast<char*>(in.data());
        size_t inputLeft = in.size();
        out.resize(in.size() * 4 + 16);
        size_t used = 0;
        while (inputLeft) {
            // Worked out afresh on each round, because growing the vector may move its storage.
            char* output = reinterpret_cast<char*>(out.data() + used);
            size_t outputLeft = out.size() - used;
            const size_t result = iconv(handle_, &input, &inputLeft, &output, &outputLeft);
            // iconv moves its pointers and counts as it goes, so what it wrote before stopping is
            // kept and the next round continues from there.
            used = out.size() - outputLeft;
            if (result != size_t(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            if (!lossy)
                return false;
            // Skips the whole character, so that it leaves one mark and not one per byte: in "aé"
            // to ASCII, the two bytes of é become a single "?" and the result is "a?". The minimum
            // guards against a sequence cut off by the end of the text.
            const size_t skip = std::min(inputLeft, sequenceLength(static_cast<unsigned char>(*input)));
            input += skip;
            inputLeft -= skip;
            // The buffer may be exactly full at this point.
            out.resize(std::max(out.size(), used + 1));
            out[used++] = '?';
        }
        out.resize(used);
        return true;
    }

private:
    iconv_t handle_;
};

} // namespace

std::shared_ptr<NSData> NSStringDataUsingEncoding(std::string_view string, NSStringEncoding encoding,
    bool allowLossyConversion)
{
    const char* name = iconvName(encoding);
    if (!name)
        return nullptr;
    Converter converter(name);
    std::vector<uint8_t> bytes;
    if (!converter.ok() || !converter.convert(string, allowLossyConversion, bytes))
        return nullptr;
    return NSData::dataWithBytesLength(bytes.data(), bytes.size());
}
