/*
 * Builds the attribute pairs for a start and shortens the source URL to the application's name by
 * cutting views of its text.
 */
#include "players/SilverlightAttributes.h"

#include <string_view>

namespace {

// Where the path of a parsed URL text begins: after "scheme:" and the "//authority" when present.
// In a valid URL neither the scheme nor the authority holds "/", "?" or "#".
size_t pathStart(std::string_view text, const NSURL& url)
{
    const std::string scheme = url.scheme();
    size_t start = scheme.empty() ? 0 : scheme.size() + 1;
    if (text.substr(start, 2) == "//")
        start = std::min(text.find_first_of("/?#", start + 2), text.size());
    return start;
}

} // namespace

std::string SilverlightAttributes::sourceName(const NSURL& source)
{
    const std::string_view text = source.absoluteString();
    // The fragment goes first, so a "?" inside it is not taken for a query.
    const std::string_view whole = text.substr(0, text.find('#'));
    const size_t queryMark = whole.find('?');
    std::string_view path = whole.substr(0, queryMark);
    const std::string_view query = queryMark == std::string_view::npos ? std::string_view() : whole.substr(queryMark);
    // Removes the scheme and host, which could otherwise pass for the last segment.
    path.remove_prefix(std::min(pathStart(text, source), path.size()));
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    const std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (segment.empty())
        return std::string(whole);
    return std::string(segment) + std::string(query);
}

HostAttributeMerge::Pairs SilverlightAttributes::build(const std::shared_ptr<NSURL>& source,
    const std::optional<std::string>& initParams, const std::optional<std::string>& minRuntimeVersion)
{
    HostAttributeMerge::Pairs list;
    if (source)
        list.emplace_back("source", sourceName(*source));
    list.emplace_back("type", "application/x-silverlight-2");
    list.emplace_back("data", "data:application/x-silverlight-2,");
    if (initParams)
        list.emplace_back("initParams", *initParams);
    list.emplace_back("onerror", "onSilverlightError");
    if (minRuntimeVersion)
        list.emplace_back("minRuntimeVersion", *minRuntimeVersion);
    return list;
}
