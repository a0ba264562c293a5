/*
 * Edits a copy of the script at the first marker found, trying the result wrapper before the
 * prefix.
 */
#include "script/ScriptRewrite.h"

#include "platform/cocoa/UTF8Text.h"

std::optional<std::string> ScriptRewrite::rewrite(std::string_view script)
{
    if (!UTF8Text::isValid(script))
        return std::nullopt;
    std::string changed(script);
    if (const size_t marker = script.find(resultWrapperMarker); marker != std::string_view::npos) {
        changed.insert(marker + resultWrapperMarker.size(), replacement);
        return changed;
    }
    if (const size_t prefix = script.find(scriptPrefix); prefix != std::string_view::npos) {
        // "javascript:go()" becomes "this.go()"; the wrapper case above only inserts and removes
        // nothing.
        changed.replace(prefix, scriptPrefix.size(), replacement);
        return changed;
    }
    return std::nullopt;
}
