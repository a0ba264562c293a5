/*
 * Resolves the symbolic links in an absolute path, component by component. The unread components
 * wait in a queue; a link's target is put at the front of it, so links inside targets are resolved
 * by the same loop.
 */
#include <Vantorel/Cocoa/NSPathUtilities.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// As the kernel counts: past this many links a path counts as looping.
constexpr int maxLinkHops = 40;

// Empty parts are dropped, so "/a//b/" gives "a" and "b".
std::deque<std::string> components(const std::string& path)
{
    std::deque<std::string> parts;
    std::istringstream in(path);
    for (std::string part; std::getline(in, part, '/');) {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

std::optional<std::string> linkTarget(const std::string& path)
{
    std::string target(4096, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    // readlink cuts a long target without saying so, so a completely filled buffer counts as a
    // failure.
    if (length < 0 || static_cast<size_t>(length) == target.size())
        return std::nullopt;
    target.resize(static_cast<size_t>(length));
    return target;
}

// The resolved form, or nothing when the links loop or nest too deep.
std::optional<std::string> resolved(const std::string& path)
{
    std::vector<std::string> done;
    std::deque<std::string> pending = components(path);
    // How many leading components of done exist (and are resolved); past the first missing one
    // the rest is taken by name.
    size_t existing = 0;
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = pending.front();
        pending.pop_front();
        if (part == ".")
            continue;
        // The component before has already been resolved, so ".." leaves the link's target, not
        // the directory holding the link. With link pointing to "/b/c", "/a/link/../x" becomes
        // "/b/x". At the root ".." changes nothing.
        if (part == "..") {
            if (!done.empty())
                done.pop_back();
            // Stepping back out of a missing component makes the two counts equal again, and
            // lookups resume.
            existing = std::min(existing, done.size());
            continue;
        }
        const bool parentExists = existing == done.size();
        done.push_back(part);
        struct stat status;
        if (!parentExists || lstat(joined(done).c_str(), &status) != 0)
            continue;
        if (!S_ISLNK(status.st_mode)) {
            ++existing;
            continue;
        }
        std::optional<std::string> target = linkTarget(joined(done));
        if (!target || ++hops > maxLinkHops)
            return std::nullopt;
        // The link's own name goes, so a relative target continues from the directory that holds
        // the link.
        done.pop_back();
        if (!target->empty() && target->front() == '/') {
            done.clear();
            existing = 0;
        }
        std::deque<std::string> targetParts = components(*target);
        pending.insert(pending.begin(), targetParts.begin(), targetParts.end());
    }
    return joined(done);
}

} // namespace

std::string NSStringByResolvingSymlinksInPath(const std::string& path)
{
    // A relative path comes back unchanged, as does one whose links cannot be resolved.
    if (path.empty() || path.front() != '/')
        return path;
    return resolved(path).value_or(path);
}
