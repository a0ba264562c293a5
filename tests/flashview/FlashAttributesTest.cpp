// The attribute list a Flash view builds from its settings at every start: the built-in pairs in
// their order, the codes, the background colour's text (also for components out of range), and
// the host's attributes merged in.
#include "FlashViewHost.h"
#include "PreferencesFixtures.h"

#include <Vantorel/Cocoa/NSImage.h>

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using testing::ElementsAre;

// Compares the complete attribute list of a QZFlashView, order included, with lists written out by
// hand. Most checks set up a view, call makeAttributes and read the pairs back through
// attributesOf; the last one starts a plug-in and reads the arguments from its NPP_New line.
// Settings come before makeAttributes or the load, since the list is built at that moment. This
// constant is the list of an untouched view and the base of many rows. It stands above the table
// because namespace-scope objects are initialised in the order they are written.
const AttributePairs builtIn = {{"type", kFlashType}, {"allowScriptAccess", "always"}, {"wmode", "opaque"}};

// Puts the extra pairs behind the built-in ones. A row in which a built-in pair changes its value
// or place can't use this and spells out the full list.
AttributePairs builtInWith(const AttributePairs& more)
{
    AttributePairs pairs = builtIn;
    pairs.insert(pairs.end(), more.begin(), more.end());
    return pairs;
}

// `settings` is run on a new view, `expected` is the entire list rather than just the changed
// pair, and `what` names the row when it fails.
struct AttributeCase {
    const char* what;
    std::function<void(QZFlashView&)> settings;
    AttributePairs expected;
};

// NaN fails every ordered comparison, so a plain range check may let it through. Its row expects
// red 00 for NaN, green FF for plus infinity and blue 00 for minus infinity.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Colour components are scaled by 255 and cut off, not rounded: 0.5 gives 127.5, then 127, written
// 7F. Codes outside the known scale and salign values add no pair at all. A host name takes the
// built-in pair out and goes to the end, and a name given twice stands where it came last:
// quality, menu, quality becomes menu, quality.
const AttributeCase attributeCases[] = {
    {"defaults", [](QZFlashView&) {}, builtIn},
    {"transparent", [](QZFlashView& v) { v.setTransparent(true); },
        {{"type", kFlashType}, {"allowScriptAccess", "always"}, {"wmode", "transparent"}}},
    {"opaque asked for", [](QZFlashView& v) { v.setTransparent(false); }, builtIn},
    {"flash variables", [](QZFlashView& v) { v.setFlashVars("a=1&b=two"); }, builtInWith({{"flashvars", "a=1&b=two"}})},
    {"empty flash variables still go", [](QZFlashView& v) { v.setFlashVars(""); }, builtInWith({{"flashvars", ""}})},
    {"scale 1", [](QZFlashView& v) { v.setScaleType(1); }, builtInWith({{"scale", "noborder"}})},
    {"scale 3", [](QZFlashView& v) { v.setScaleType(3); }, builtInWith({{"scale", "exactfit"}})},
    {"scale 7 gives nothing", [](QZFlashView& v) { v.setScaleType(7); }, builtIn},
    {"scale -1 gives nothing", [](QZFlashView& v) { v.setScaleType(-1); }, builtIn},
    {"salign 1 is l", [](QZFlashView& v) { v.setSAlignType(1); }, builtInWith({{"salign", "l"}})},
    {"salign 3 is r, not t", [](QZFlashView& v) { v.setSAlignType(3); }, builtInWith({{"salign", "r"}})},
    {"salign 8", [](QZFlashView& v) { v.setSAlignType(8); }, builtInWith({{"salign", "rb"}})},
    {"salign 9 gives nothing", [](QZFlashView& v) { v.setSAlignType(9); }, builtIn},
    {"colour truncates", [](QZFlashView& v) { v.setFlashBackgroundColor(NSColor::colorWithCalibratedRedGreenBlueAlpha(1.0, 0.5, 0.0, 1)); },
        builtInWith({{"bgcolor", "#FF7F00"}})},
    {"white", [](QZFlashView& v) { v.setFlashBackgroundColor(NSColor::colorWithCalibratedRedGreenBlueAlpha(1, 1, 1, 0)); },
        builtInWith({{"bgcolor", "#FFFFFF"}})},
    {"components beyond 0..1 are clamped",
        [](QZFlashView& v) { v.setFlashBackgroundColor(NSColor::colorWithCalibratedRedGreenBlueAlpha(1.5, -0.25, 40.0, 1)); },
        builtInWith({{"bgcolor", "#FF00FF"}})},
    {"NaN and infinities", [](QZFlashView& v) { v.setFlashBackgroundColor(NSColor::colorWithCalibratedRedGreenBlueAlpha(nan, INFINITY, -INFINITY, 1)); },
        builtInWith({{"bgcolor", "#00FF00"}})},
    {"a device colour in its calibrated form",
        [](QZFlashView& v) { v.setFlashBackgroundColor(NSColor::colorWithDeviceRedGreenBlueAlpha(0, 0, 1, 1)); },
        builtInWith({{"bgcolor", "#0000FF"}})},
    {"a white in its RGB form",
        [](QZFlashView& v) { v.setFlashBackgroundColor(NSColor::colorWithCalibratedWhiteAlpha(1, 1)); },
        builtInWith({{"bgcolor", "#FFFFFF"}})},
    {"a colour without an RGB form leaves bgcolor out",
        [](QZFlashView& v) {
            // A pattern colour can't be converted to RGB components, so there is nothing to write
            // and the pair is left out, with no default colour in its place.
            v.setFlashBackgroundColor(NSColor::colorWithPatternImage(NSImage::imageWithSize(NSMakeSize(2, 2))));
        },
        builtIn},
    {"no colour leaves bgcolor out", [](QZFlashView& v) { v.setFlashBackgroundColor(nullptr); }, builtIn},
    {"everything in its order",
        [](QZFlashView& v) {
            // The setters run in the reverse of the expected order, which shows that the list's
            // order doesn't follow the calls.
            v.setSAlignType(6);
            v.setScaleType(2);
            v.setFlashVars("v=1");
            // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, in hex 33, 66 and 99. The alpha of 0
            // leaves no trace in the text.
            v.setFlashBackgroundColor(NSColor::colorWithCalibratedRedGreenBlueAlpha(0.2, 0.4, 0.6, 0));
            v.setTransparent(true);
        },
        {{"type", kFlashType}, {"allowScriptAccess", "always"}, {"wmode", "transparent"}, {"bgcolor", "#336699"},
            {"flashvars", "v=1"}, {"scale", "noscale"}, {"salign", "rt"}}},
    {"host names replace built-ins and go last",
        [](QZFlashView& v) {
            // Gives salign a built-in value first; without it the host's "b" would merely be a new
            // name and no replacement would be tested.
            v.setSAlignType(1);
            v.setAttributeKeysAndValues({"wmode", "salign"}, {"direct", "b"});
        },
        {{"type", kFlashType}, {"allowScriptAccess", "always"}, {"wmode", "direct"}, {"salign", "b"}}},
    {"a name in capitals goes beside the built-in one",
        [](QZFlashView& v) { v.setAttributeKeysAndValues({"WMODE"}, {"gpu"}); }, builtInWith({{"WMODE", "gpu"}})},
    {"a host name given twice keeps its last value",
        [](QZFlashView& v) { v.setAttributeKeysAndValues({"quality", "menu", "quality"}, {"low", "false", "best"}); },
        builtInWith({{"menu", "false"}, {"quality", "best"}})},
    {"a host type replaces the MIME type",
        [](QZFlashView& v) { v.setAttributeKeysAndValues({"type"}, {"text/plain"}); },
        {{"allowScriptAccess", "always"}, {"wmode", "opaque"}, {"type", "text/plain"}}},
};

TEST(FlashAttributes, SettingsGiveTheirPairsInOrder)
{
    for (const AttributeCase& row : attributeCases) {
        // Each row gets its own view, so no setting carries over from the row before.
        auto view = QZFlashView::create(NSMakeRect(0, 0, 100, 100));
        ASSERT_TRUE(view);
        row.settings(*view);
        // Builds the list from the settings as they stand now, so it has to come after the row's
        // setters.
        view->makeAttributes();
        EXPECT_EQ(attributesOf(*view), row.expected) << row.what;
    }
}

TEST(FlashAttributes, HostArraysOfDifferentLengthsAreLoggedAndIgnored)
{
    // Set up before the mismatched arrays are handed over, so that the message is caught whichever
    // call logs it.
    CapturedLog log;
    auto view = QZFlashView::create(NSMakeRect(0, 0, 100, 100));
    view->setFlashVars("x=1");
    // Two names and one value. Even wmode, which has a partner, must not be taken over.
    view->setAttributeKeysAndValues({"wmode", "menu"}, {"direct"});
    view->makeAttributes();
    // The flash variables are still there: the mismatch drops the host's arrays and leaves the
    // view's own settings alone.
    EXPECT_EQ(attributesOf(*view), builtInWith({{"flashvars", "x=1"}}));
    // Exactly one line is expected, so a message logged twice would fail as well.
    EXPECT_THAT(log.lines(), ElementsAre("[embedKeys count] != [embedValues count]"));
    EXPECT_THAT(view->attributeKeys(), ElementsAre("wmode", "menu")) << "the getters answer the host's arrays";
    EXPECT_THAT(view->attributeValues(), ElementsAre("direct"));
}

TEST(FlashAttributes, TheSourceURLComesAfterTheMergedList)
{
    auto view = QZFlashView::create(NSMakeRect(0, 0, 100, 100));
    // Replacing wmode moves it to the end of the merged list, the place src has to come after.
    view->setAttributeKeysAndValues({"wmode"}, {"window"});
    view->setSourceURL(NSURL::URLWithString("file:///m/a.swf"));
    view->makeAttributes();
    EXPECT_EQ(attributesOf(*view),
        (AttributePairs{{"type", kFlashType}, {"allowScriptAccess", "always"}, {"wmode", "window"}, {"src", "file:///m/a.swf"}}));
}

TEST(FlashAttributes, SettingsReachThePluginAtTheNextLoadOnly)
{
    FlashViewHost<> host;
    ASSERT_TRUE(host.view->start());
    // The plug-in is already running here, so these two settings must neither change its arguments
    // nor start it again.
    host.view->setTransparent(true);
    host.view->setAttributeKeysAndValues({"menu"}, {"false"});
    // A single NPP_New line with the old values proves both; argc=3 counts the built-in pairs.
    EXPECT_THAT(host.lines("NPP_New "),
        ElementsAre("NPP_New type=\"application/x-shockwave-flash\" mode=1 argc=3 "
                    "type=\"application/x-shockwave-flash\" allowScriptAccess=\"always\" wmode=\"opaque\""));
    // Drops the first NPP_New line, so that the next check sees just the one from the load.
    host.log.clear();
    // The bytes are GIF data, not a movie, yet the load succeeds and a new plug-in instance is
    // made.
    ASSERT_TRUE(host.load({'G', 'I', 'F', '8', '9', 'a'}));
    // argc=5 is the three built-in pairs, the host's menu and src, which again comes last.
    EXPECT_THAT(host.lines("NPP_New "),
        ElementsAre("NPP_New type=\"application/x-shockwave-flash\" mode=1 argc=5 "
                    "type=\"application/x-shockwave-flash\" allowScriptAccess=\"always\" wmode=\"transparent\" "
                    "menu=\"false\" src=\"file:///movies/movie.swf\""));
}

} // namespace
