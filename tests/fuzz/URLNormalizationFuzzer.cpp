// Plug-in URL strings through normalisation, alone and against a base URL. The input is the
// plug-in's string, or "base NUL string". Every answer must be an absolute URL of a scheme the
// URL loading serves, and must come back unchanged when its own text is normalised again: the
// text is what a stream reports and what is loaded, so it must mean the same URL.
#include "host/PluginURLRequest.h"
#include "host/UTF8.h"

#include <cstdlib>
#include <string>
#include <strings.h>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool hasScheme(const NSURL& url, const char* scheme)
{
    return strcasecmp(url.scheme().c_str(), scheme) == 0;
}

// The URL read back from its own text has the same parts: a resolved URL is loaded by its text.
bool samePartsAsItsText(const NSURL& url)
{
    const auto reread = NSURL::URLWithString(url.absoluteString());
    return reread && reread->scheme() == url.scheme() && reread->host() == url.host() && reread->port() == url.port()
        && reread->path() == url.path() && reread->query() == url.query() && reread->fragment() == url.fragment();
}

void checkAnswer(const NSURL& answer, const std::shared_ptr<NSURL>& base)
{
    const std::string& text = answer.absoluteString();
    require(!answer.scheme().empty() && UTF8::isValid(text) && text.find('\0') == std::string::npos);
    const bool web = hasScheme(answer, "http") || hasScheme(answer, "https");
    require((web && !answer.host().empty()) || hasScheme(answer, "file") || hasScheme(answer, "data"));
    require(samePartsAsItsText(answer));
    for (const auto& again : {PluginURLRequest::normalizedURL(text.c_str(), nullptr),
             PluginURLRequest::normalizedURL(text.c_str(), base)})
        require(again && again->isEqual(answer));
}

void check(const char* url, const std::shared_ptr<NSURL>& base)
{
    const auto answer = PluginURLRequest::normalizedURL(url, base);
    if (answer)
        checkAnswer(*answer, base);
    // An answer without a base is the answer with any base: a loadable URL is taken as it stands.
    if (base) {
        if (const auto alone = PluginURLRequest::normalizedURL(url, nullptr))
            require(answer && answer->isEqual(*alone));
    }
    const PluginURLRequest prepared = PluginURLRequest::prepare(url, nullptr, base, false, 0, nullptr, false);
    require(bool(prepared) == bool(answer));
    require(prepared ? prepared.request->URL()->isEqual(*answer) : prepared.error == NPERR_INVALID_PARAM);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    static const auto fixedBase = NSURL::URLWithString("http://h/a/b/c?q#f");
    const size_t nul = input.find('\0');
    if (nul == std::string::npos) {
        check(input.c_str(), nullptr);
        check(input.c_str(), fixedBase);
    } else {
        // The string ends at the next NUL, as the plug-in's C string would.
        check(input.c_str() + nul + 1, NSURL::URLWithString(std::string_view(input).substr(0, nul)));
    }
    return 0;
}
