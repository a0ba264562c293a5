// The Silverlight view's attribute list, rebuilt at every start, before the host's attributes are
// merged in.
#pragma once

#include <Vantorel/Cocoa/NSURL.h>

#include "host/HostAttributeMerge.h"

#include <memory>
#include <optional>
#include <string>

namespace SilverlightAttributes {

// "source" (with a source URL), "type", "data", "initParams" (when set), "onerror",
// "minRuntimeVersion" (when set).
HostAttributeMerge::Pairs build(const std::shared_ptr<NSURL>& source, const std::optional<std::string>& initParams,
    const std::optional<std::string>& minRuntimeVersion);

// The application's name for "source": the last segment of the URL's path as written (escapes
// kept), with the query when there is one; the fragment is dropped. A "/" inside the query does
// not count as a segment. A URL whose path has no named segment gives its whole text without the
// fragment, which names the application as well.
std::string sourceName(const NSURL& source);

} // namespace SilverlightAttributes
