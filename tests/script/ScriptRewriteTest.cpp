// The one change made to a script the plug-in evaluates.
#include "script/ScriptRewrite.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptRewrite, AtMostOneChange)
{
    const struct {
        std::string script;
        std::optional<std::string> rewritten;
    } cases[] = {
        {"try { __flash__toXML(f(1)) } catch (e) {}", "try { __flash__toXML(this.f(1)) } catch (e) {}"},
        // The marker wins over the prefix, and only its first occurrence changes.
        {"try { __flash__toXML(javascript:f()) }", "try { __flash__toXML(this.javascript:f()) }"},
        {"try { __flash__toXML(a) } try { __flash__toXML(b) }", "try { __flash__toXML(this.a) } try { __flash__toXML(b) }"},
        {"javascript:f(2)", "this.f(2)"},
        {"x = 1; javascript:g(); javascript:h()", "x = 1; this.g(); javascript:h()"},
        {"JavaScript:f()", std::nullopt},
        {"try{ __flash__toXML(f())", std::nullopt},
        {"f()", std::nullopt},
        {"", std::nullopt},
        // Bytes that are not UTF-8 run as given.
        {"javascript:f('\xFF')", std::nullopt},
        {std::string("javascript:f('\0')", 17), std::string("this.f('\0')", 11)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptRewrite::rewrite(c.script), c.rewritten) << c.script;
}

} // namespace
