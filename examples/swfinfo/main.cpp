// vantorel-swfinfo FILE...
//
// Reads each file's movie header the way a Flash view does and prints one tab-separated line per
// file: name, YES or NO, version, left, top, right, bottom (twips), frame rate, and the background
// colour as RRGGBB or "default". After NO every field is "-". A file that cannot be read is
// reported on standard error; the exit status is then 1.
#include <Vantorel/QZSWFHeaderReader.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<char>> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// The shortest text that reads back as the same float: frame rates are multiples of 1/256.
std::string formatRate(float rate)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, rate);
    return std::string(text, result.ptr);
}

std::string formatColour(const QZSWFHeader& header)
{
    if (!header.hasBackgroundTag)
        return "default";
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(header.backgroundRGB));
    return text;
}

void printLine(const char* path, const std::optional<QZSWFHeader>& header)
{
    if (!header) {
        std::printf("%s\tNO\t-\t-\t-\t-\t-\t-\t-\n", path);
        return;
    }
    std::printf("%s\tYES\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", path, header->swfVersion, header->left, header->top,
                header->right, header->bottom, formatRate(header->frameRate).c_str(), formatColour(*header).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        auto bytes = readFile(argv[i]);
        if (!bytes) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            status = 1;
            continue;
        }
        printLine(argv[i], QZSWFHeaderReader::read(bytes->data(), bytes->size()));
    }
    std::fflush(stdout);
    return status;
}
