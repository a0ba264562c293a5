// A parsed URL (RFC 3986). Immutable. Parsing never normalises: escapes and case stay as given,
// so absoluteString gives back what was parsed. A relative reference is resolved when the URL is
// made; the URL does not keep its base.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <memory>
#include <string>
#include <string_view>

class NSURL : public NSObject {
public:
    ~NSURL() override;

    // Null for text that is not a URI reference (a raw space, a bad escape, ...).
    static std::shared_ptr<NSURL> URLWithString(std::string_view text);
    // Resolves text against base strictly, with dot segments removed. Null when the text does not
    // parse or the base is not absolute; a null base is URLWithString.
    static std::shared_ptr<NSURL> URLWithStringRelativeToURL(std::string_view text, const std::shared_ptr<NSURL>& base);
    // A file URL for a path; a relative path is taken from the current directory. A folder (one
    // that exists, or isDirectory) gets a trailing slash so that references resolve inside it.
    static std::shared_ptr<NSURL> fileURLWithPath(const std::string& path);
    static std::shared_ptr<NSURL> fileURLWithPathIsDirectory(const std::string& path, bool isDirectory);

    const std::string& absoluteString() const { return text_; }
    // The scheme as written, empty for a relative reference.
    std::string scheme() const;
    std::string host() const;
    // The port as written, -1 when none.
    int port() const;
    // The percent-decoded path, without a trailing slash unless it is the root.
    std::string path() const;
    std::string query() const;
    std::string fragment() const;
    // Everything after "scheme:".
    std::string resourceSpecifier() const;

    bool isFileURL() const;
    // The decoded path of a file URL as the file system spells it, trailing slash kept;
    // empty when this is not a file URL.
    std::string fileSystemPath() const;
    // The URL of the containing folder, with a trailing slash.
    std::shared_ptr<NSURL> URLByDeletingLastPathComponent() const;

    bool isEqual(const NSURL& other) const { return text_ == other.text_; }

private:
    struct Parsed;
    explicit NSURL(std::unique_ptr<Parsed> parsed);

    std::unique_ptr<Parsed> parsed_;
    std::string text_;
};
