// What a Flash view does at every start and after every load: the local-security entry chosen from
// which exports the plug-in has and from the setting at that start, and the movie's header read
// into the view (kept when the load fails or the data is no SWF).
#include "FlashViewHost.h"
#include "SWFFixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using testing::ElementsAre;

// A missing colour becomes nullopt, so a comparison with expected components fails cleanly instead
// of dereferencing null. Alpha is part of the comparison.
std::optional<QZRGBComponents> backgroundOf(const QZFlashView& view)
{
    const std::shared_ptr<NSColor>& color = view.flashBackgroundColor();
    if (!color)
        return std::nullopt;
    return QZRGBComponents{color->redComponent(), color->greenComponent(), color->blueComponent(),
        color->alphaComponent()};
}

// An empty list in called means that no log line starting with Flash_ may appear at all.
struct SecurityCase {
    const char* bundle;
    bool enableSecurity;
    std::vector<std::string> called;
};

// Each bundle is paired with both settings. Only FakeFlash expects a call, and the setting picks
// which one; for the other three the setting makes no difference, and the start must still
// succeed.
const SecurityCase securityCases[] = {
    {"FakeFlash", true, {"Flash_EnforceLocalSecurity"}},
    {"FakeFlash", false, {"Flash_DisableLocalSecurity"}},
    {"FakeFlashNoDisableSecurity", true, {}},
    {"FakeFlashNoDisableSecurity", false, {}},
    {"FakeFlashNoEnforceSecurity", true, {}},
    {"FakeFlashNoEnforceSecurity", false, {}},
    {"FakeFlashNoSecurity", true, {}},
    {"FakeFlashNoSecurity", false, {}},
};

TEST(FlashViewStart, TheLocalSecurityEntryNeedsBothExports)
{
    for (const SecurityCase& row : securityCases) {
        // A fresh host for each row clears the log on construction and stops its view on
        // destruction, so no calls leak from one row into the next.
        FlashViewHost<> host(row.bundle);
        host.view->setEnabledSecurity(row.enableSecurity);
        ASSERT_TRUE(host.view->start()) << row.bundle << " starts either way";
        EXPECT_EQ(host.lines("Flash_"), row.called) << row.bundle << " enable " << row.enableSecurity;
        // Both searches run over this one copy, since iterators can be compared only within the
        // same vector.
        const std::vector<std::string> lines = host.log.lines();
        const auto entry = std::find(lines.begin(), lines.end(), row.called.empty() ? "" : row.called[0]);
        const auto instance = std::find_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.rfind("NPP_New ", 0) == 0; });
        // A security line that is absent gives end(), which is never less than another position,
        // so the check fails. Rows expecting no call pass through the first condition, and their
        // search result is unused.
        EXPECT_TRUE(row.called.empty() || entry < instance) << row.bundle << ": before the instance is made";
    }
}

TEST(FlashViewStart, EveryStartAsksTheSettingAnew)
{
    FlashViewHost<> host;
    EXPECT_TRUE(host.view->isEnabledSecurity()) << "enforcing by default";
    ASSERT_TRUE(host.view->start());
    host.view->stop();
    host.view->setEnabledSecurity(false);
    // The log is not cleared in this test, so it still holds just the first start's line: changing
    // the setting calls nothing by itself. The second start then appends its own entry.
    EXPECT_THAT(host.lines("Flash_"), ElementsAre("Flash_EnforceLocalSecurity")) << "a running plug-in is not told";
    ASSERT_TRUE(host.view->start());
    EXPECT_THAT(host.lines("Flash_"), ElementsAre("Flash_EnforceLocalSecurity", "Flash_DisableLocalSecurity"));
}

// The colour tag is appended after the frame data and before the movie is wrapped, so it ends up
// in the movie's body. Without it the body is the one used for the white default.
swffixture::Bytes movieWithColour(uint8_t r, uint8_t g, uint8_t b)
{
    swffixture::Bytes body = swffixture::standardFrame();
    swffixture::append(body, swffixture::setBackgroundColor(r, g, b));
    return swffixture::plainMovie(body);
}

void expectTheStandardMovie(const QZFlashView& view, const char* when)
{
    EXPECT_EQ(view.swfVersion(), 10) << when;
    EXPECT_EQ(view.frameRate(), 24.0f) << when;
    EXPECT_EQ(view.originalRect(), NPSignedRect::make(0, 0, 8000, 11000)) << when;
    // The limits are the frame widened by 14400 twips on each side: 0 - 14400 = -14400 at the top
    // and left, 8000 + 14400 = 22400 at the bottom, 11000 + 14400 = 25400 at the right.
    EXPECT_EQ(view.maxRect(), NPSignedRect::make(-14400, -14400, 22400, 25400)) << when;
    EXPECT_EQ(view.currentRect(), view.originalRect()) << when;
}

TEST(FlashViewLoad, TheHeaderIsReadAfterEveryLoadAndItsColourGoesToTheNextStart)
{
    FlashViewHost<> host;
    ASSERT_TRUE(host.load(movieWithColour(0x33, 0x66, 0x99)));
    expectTheStandardMovie(*host.view, "after the load");
    // The components are bytes divided by 255, here 0.2, 0.4 and 0.6. The expected alpha is 0, not
    // 1.
    EXPECT_EQ(backgroundOf(*host.view), (QZRGBComponents{float(0x33 / 255.0), float(0x66 / 255.0),
                                                      float(0x99 / 255.0), 0}));
    EXPECT_THAT(host.lines("NPP_New "), ElementsAre(testing::Not(testing::HasSubstr("bgcolor"))))
        << "the first start has no colour unless the host set one";

    // Clearing leaves only the second load's NPP_New line to match. That instance is made before
    // the new header is read, so it carries 336699 from the first movie and not FF8000 from the
    // one being loaded.
    host.log.clear();
    ASSERT_TRUE(host.load(movieWithColour(0xFF, 0x80, 0x00)));
    EXPECT_THAT(host.lines("NPP_New "), ElementsAre(testing::HasSubstr("bgcolor=\"#336699\" src=")))
        << "the colour read from the last movie";
}

TEST(FlashViewLoad, AMovieWithoutColourGetsWhite)
{
    FlashViewHost<> host;
    ASSERT_TRUE(host.load(swffixture::plainMovie(swffixture::standardFrame())));
    EXPECT_EQ(backgroundOf(*host.view), (QZRGBComponents{1, 1, 1, 0}));
}

TEST(FlashViewLoad, DataThatIsNoSWFOrAFailedLoadKeepsThePreviousMovie)
{
    FlashViewHost<> host;
    ASSERT_TRUE(host.load(movieWithColour(0x33, 0x66, 0x99)));
    // This keeps the colour object itself, so the later comparisons are by identity: even an equal
    // colour built anew would fail them.
    const auto colour = host.view->flashBackgroundColor();

    // The result tells whether the load went through, not whether a header was found, so it is
    // true although nothing was read into the view.
    EXPECT_TRUE(host.load({'G', 'I', 'F', '8', '9', 'a', 0, 0})) << "the plug-in took it";
    expectTheStandardMovie(*host.view, "after data without the signature");
    EXPECT_EQ(host.view->flashBackgroundColor(), colour);

    EXPECT_FALSE(host.load({})) << "no data";
    // Dropping the package comes last because no later load on this host could succeed. The movie
    // tried next has a different colour, so a header stored despite the failure would show.
    host.view->setPluginPackage(nullptr);
    EXPECT_FALSE(host.load(movieWithColour(1, 2, 3))) << "no plug-in";
    expectTheStandardMovie(*host.view, "after failed loads");
    EXPECT_EQ(host.view->flashBackgroundColor(), colour);
}

TEST(FlashViewLoad, AHostMayReadAnyDataIntoTheView)
{
    // The view has no window, package or running plug-in: reading a header needs none of them. The
    // movie is compressed, so the same call also covers unpacking.
    auto view = QZFlashView::create(NSMakeRect(0, 0, 10, 10));
    swffixture::Bytes frame{0x87, 0xF9, 0xC1, 0x57, 0xC7, 0xFC, 0xE0, 0xFA, 0x00, 0x00, 0x80, 0x01, 0x00};
    const swffixture::Bytes movie = swffixture::compressedMovie(frame, 8);
    EXPECT_TRUE(view->readFileAttributes(NSData::dataWithBytesLength(movie.data(), movie.size())));
    EXPECT_EQ(view->swfVersion(), 8);
    EXPECT_EQ(view->originalRect(), NPSignedRect::make(-100, -200, 8000, 11000));
    EXPECT_EQ(view->frameRate(), -128.0f) << "the rate is signed";
    // The refused inputs follow a successful read on purpose, so that the version check at the end
    // can tell kept values from defaults: a reset would give 0 instead of 8.
    EXPECT_FALSE(view->readFileAttributes(nullptr));
    EXPECT_FALSE(view->readFileAttributes(NSData::dataWithBytesLength("GIF", 3)));
    EXPECT_EQ(view->swfVersion(), 8) << "nothing stored without the signature";
}

} // namespace
