/*
 * Parses, resolves and takes apart URLs with uriparser. An object holds the parsed form together
 * with the text written back from it, and the accessors read one or the other, so the two must
 * agree. URLWithString and URLWithStringRelativeToURL do the construction; file URLs and parent
 * URLs are built as text and go through them.
 */
#include <Vantorel/Cocoa/NSURL.h>

#include "PercentEncoding.h"

#include <sys/stat.h>
#include <unistd.h>
#include <uriparser/Uri.h>

#include <climits>
#include <strings.h>

// Frees what uriparser allocated. The members start zeroed, so destruction also works when parsing
// never got anywhere.
struct NSURL::Parsed {
    UriUriA uri{};
    ~Parsed() { uriFreeUriMembersA(&uri); }
};

namespace {

std::string rangeText(const UriTextRangeA& range)
{
    if (!range.first || !range.afterLast)
        return {};
    return std::string(range.first, range.afterLast);
}

// Path characters (RFC 3986 pchar and '/') pass; everything else is escaped.
std::string percentEncodedPath(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    static const std::string_view allowed = "-._~!$&'()*+,;=:@/";
    std::string out;
    // Unsigned, so that bytes above 127 give valid indexes into hex: 0xC3 becomes "%C3". The
    // percent sign is not among the allowed characters, so "a b%" becomes "a%20b%25".
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || allowed.find(c) != std::string_view::npos) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool serialise(const UriUriA& uri, std::string& text)
{
    int required = 0;
    if (uriToStringCharsRequiredA(&uri, &required) != URI_SUCCESS)
        return false;
    // The required count leaves out the terminating NUL, which uriToStringA does write; the extra
    // character is cut off again below.
    text.assign(static_cast<size_t>(required) + 1, '\0');
    if (uriToStringA(text.data(), &uri, required + 1, nullptr) != URI_SUCCESS)
        return false;
    text.resize(static_cast<size_t>(required));
    return true;
}

bool hasAuthority(const UriUriA& uri)
{
    return uri.hostText.first || uri.hostData.ip4 || uri.hostData.ip6 || uri.hostData.ipFuture.first;
}

// Without an authority a path cannot begin with "//": read back, its first segment would be a
// host. Resolution can give such a path ("/.//x" against "file:/a/" is the path "//x"); "/." in
// front keeps it a path that means the same.
bool keepPathFromReadingAsAuthority(const UriUriA& uri, std::string& text)
{
    const size_t colon = text.find(':');
    if (hasAuthority(uri) || colon == std::string::npos || text.compare(colon + 1, 2, "//") != 0)
        return false;
    text.insert(colon + 1, "/.");
    return true;
}

} // namespace

NSURL::NSURL(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) { }

NSURL::~NSURL() = default;

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text)
{
    auto parsed = std::make_unique<Parsed>();
    // uriparser reads up to a NUL: text with an embedded NUL is not a URL.
    if (text.find('\0') != std::string_view::npos)
        return nullptr;
    // uriparser needs terminated text, which a string_view does not promise.
    const std::string owned(text);
    const char* errorPos = nullptr;
    if (uriParseSingleUriA(&parsed->uri, owned.c_str(), &errorPos) != URI_SUCCESS)
        return nullptr;
    // Until this call the parsed ranges point into owned, which ends with the function; afterwards
    // the URI has its own copies.
    if (uriMakeOwnerA(&parsed->uri) != URI_SUCCESS)
        return nullptr;
    std::string serialised;
    if (!serialise(parsed->uri, serialised))
        return nullptr;
    std::shared_ptr<NSURL> url(new NSURL(std::move(parsed)));
    url->text_ = std::move(serialised);
    return url;
}

std::shared_ptr<NSURL> NSURL::URLWithStringRelativeToURL(std::string_view text, const std::shared_ptr<NSURL>& base)
{
    auto relative = URLWithString(text);
    if (!relative || !base)
        return relative;
    auto resolved = std::make_unique<Parsed>();
    if (uriAddBaseUriExA(&resolved->uri, &relative->parsed_->uri, &base->parsed_->uri, URI_RESOLVE_STRICTLY) != URI_SUCCESS)
        return nullptr;
    // The resolved parts may still point into the relative URL, which is released on return, so
    // they are copied first.
    if (uriMakeOwnerA(&resolved->uri) != URI_SUCCESS)
        return nullptr;
    std::string serialised;
    if (!serialise(resolved->uri, serialised))
        return nullptr;
    // Parsed again, because the changed text no longer matches the resolved form.
    if (keepPathFromReadingAsAuthority(resolved->uri, serialised))
        return URLWithString(serialised);
    std::shared_ptr<NSURL> url(new NSURL(std::move(resolved)));
    url->text_ = std::move(serialised);
    return url;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(const std::string& path)
{
    struct stat status;
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return nullptr;
        absolute = std::string(cwd) + "/" + path;
    }
    // Needs the file system: a path that does not exist counts as no directory and gets no closing
    // slash.
    const bool isDirectory = stat(absolute.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    return fileURLWithPathIsDirectory(absolute, isDirectory);
}

std::shared_ptr<NSURL> NSURL::fileURLWithPathIsDirectory(const std::string& path, bool isDirectory)
{
    if (path.empty() || path[0] != '/')
        return fileURLWithPath(path);
    std::string text = "file://" + percentEncodedPath(path);
    if (isDirectory && text.back() != '/')
        text.push_back('/');
    return URLWithString(text);
}

std::string NSURL::scheme() const
{
    return rangeText(parsed_->uri.scheme);
}

std::string NSURL::host() const
{
    return rangeText(parsed_->uri.hostText);
}

int NSURL::port() const
{
    const std::string text = rangeText(parsed_->uri.portText);
    // The parser admits only digits in a port, and five of them at most keep stoi within range. A
    // missing or empty port gives -1.
    if (text.empty() || text.size() > 5)
        return -1;
    return std::stoi(text);
}

std::string NSURL::path() const
{
    const UriUriA& uri = parsed_->uri;
    // An owned URI keeps each segment in its own block: join them.
    std::string raw = uri.absolutePath || uri.hostText.first ? "/" : "";
    for (const UriPathSegmentA* segment = uri.pathHead; segment; segment = segment->next) {
        raw += rangeText(segment->text);
        if (segment->next)
            raw.push_back('/');
    }
    std::string decoded = PercentEncoding::decoded(raw);
    if (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

std::string NSURL::query() const
{
    return rangeText(parsed_->uri.query);
}

std::string NSURL::fragment() const
{
    return rangeText(parsed_->uri.fragment);
}

// Everything after the scheme's colon, or the whole text when there is no scheme: "file:/a" gives
// "/a".
std::string NSURL::resourceSpecifier() const
{
    const size_t colon = text_.find(':');
    return parsed_->uri.scheme.first && colon != std::string::npos ? text_.substr(colon + 1) : text_;
}

bool NSURL::isFileURL() const
{
    // Schemes do not depend on case, so "FILE" counts as well.
    return strcasecmp(scheme().c_str(), "file") == 0;
}

std::string NSURL::fileSystemPath() const
{
    if (!isFileURL())
        return {};
    const UriUriA& uri = parsed_->uri;
    const bool endsWithSlash = uri.pathTail && uri.pathTail->text.first == uri.pathTail->text.afterLast;
    std::string path = this->path();
    if (endsWithSlash && path != "/")
        path.push_back('/');
    return path;
}

std::shared_ptr<NSURL> NSURL::URLByDeletingLastPathComponent() const
{
    const UriUriA& uri = parsed_->uri;
    const bool endsWithSlash = uri.pathTail && uri.pathTail->text.first == uri.pathTail->text.afterLast;
    // Resolution takes its base as a shared_ptr, so an equal URL is built from the text.
    auto self = URLWithString(text_);
    return URLWithStringRelativeToURL(endsWithSlash ? "../" : "./", self);
}
