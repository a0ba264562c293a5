// The Flash view class: one package for the process, made from the preferences' path once one is
// known (asked again until then), re-pointed by the preferences, the deprecated path accessors,
// and the predefined method names. Each test runs in a process of its own, so each starts with
// no package and no preferences.
#include "FlashViewHost.h"
#include "PreferencesFixtures.h"

#include <Vantorel/Cocoa/NSPathUtilities.h>
#include <Vantorel/QZPluginViewClasses.h>
#include <Vantorel/QZVNLPreferences.h>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

// Package paths come back with symbolic links resolved, so an expected path must be resolved too.
// A comparison with the raw bundle path would fail wherever the test bundles are reached through a
// link.
std::string resolved(const std::string& bundle)
{
    return NSStringByResolvingSymlinksInPath(testpaths::pluginBundle(bundle));
}

// The order of the steps is the test: everything up to the orphan's failed start must run before
// the preferences get a path, because the package made afterwards is kept for the rest of the
// process.
TEST(FlashViewClass, WithoutAPathThereIsNoPackageUntilThePreferencesKnowOne)
{
    EXPECT_EQ(QZFlashView::pluginPath(), std::nullopt) << "a test program has no built-in plug-ins folder";
    EXPECT_EQ(QZFlashView::netscapePluginObject(), nullptr);
    auto orphan = QZFlashView::create(NSMakeRect(0, 0, 10, 10));
    ASSERT_TRUE(orphan) << "a view without a package is still made";
    EXPECT_EQ(orphan->pluginPackage(), nullptr);
    EXPECT_FALSE(orphan->start());

    QZVNLPreferences::sharedPreferences()->setFlashPluginPath(testpaths::pluginBundle("FakeFlash"));
    const std::shared_ptr<QZNetscapePlugin> package = QZFlashView::netscapePluginObject();
    ASSERT_TRUE(package) << "asked again, now with a path";
    EXPECT_EQ(package->pluginPath(), resolved("FakeFlash"));
    EXPECT_EQ(QZFlashView::netscapePluginObject(), package) << "one package for the process";
    EXPECT_EQ(QZPluginViewClasses::netscapePluginObject(QZPluginViewClass::flash), package)
        << "the preferences reach the same one";

    // Only the host's window is borrowed here. The host's own view gets a separate package made by
    // the host, so it could not show that a new view picks up the class-wide one.
    FlashViewHost<> host;
    auto view = QZFlashView::create(NSMakeRect(0, 0, 10, 10));
    EXPECT_EQ(view->pluginPackage(), package);
    host.window->setContentView(view);
    EXPECT_TRUE(view->start());
    EXPECT_EQ(view->MIMEType(), kFlashType);
    // The host's destructor stops only its own view, so this one has to be stopped by hand.
    view->stop();
}

TEST(FlashViewClass, SetPluginPathIsDeprecatedAndRepointsTheOnePackage)
{
    // The capture has to exist before the first setter call. The match below is exact, so it also
    // proves that asking for the package in between logs nothing.
    CapturedLog log;
    QZFlashView::setPluginPath(testpaths::pluginBundle("FakeFlash"));
    const std::shared_ptr<QZNetscapePlugin> package = QZFlashView::netscapePluginObject();
    ASSERT_TRUE(package);
    QZFlashView::setPluginPath(testpaths::pluginBundle("FakeFlashNoSecurity"));
    EXPECT_THAT(log.lines(),
        ElementsAre("QZFlashView setPluginPath: is deprecated", "QZFlashView setPluginPath: is deprecated"));
    EXPECT_EQ(QZFlashView::pluginPath(), resolved("FakeFlashNoSecurity"));
    // Pointer equality shows that the second path changed the existing object in place, so whoever
    // already holds the package sees the new path.
    EXPECT_EQ(QZFlashView::netscapePluginObject(), package);
    EXPECT_EQ(package->pluginPath(), resolved("FakeFlashNoSecurity"));
}

TEST(FlashViewClass, PredefinedMethodsNameTheFSCommand)
{
    HostValue methods = QZFlashView::predefinedMethods();
    ASSERT_EQ(methods.count(), 1u);
    EXPECT_EQ(methods.objectAtIndex(0).UTF8String(), "_DoFSCommand");
    // If callers shared one list, the next request would count 2.
    methods.addObject(HostValue::string("mine"));
    EXPECT_EQ(QZFlashView::predefinedMethods().count(), 1u) << "a caller's change reaches no other caller";
}

// The view is neither loaded nor started, so these are the values before any movie header has been
// read.
TEST(FlashViewClass, ANewViewHasTheDesignedDefaults)
{
    auto view = QZFlashView::create(NSMakeRect(0, 0, 10, 10));
    EXPECT_EQ(view->currentRect(), NPSignedRect{});
    EXPECT_EQ(view->originalRect(), NPSignedRect{});
    EXPECT_EQ(view->maxRect(), NPSignedRect{});
    EXPECT_FALSE(view->canDrag());
    EXPECT_TRUE(view->allowNativeDrag());
    EXPECT_TRUE(view->isEnabledSecurity());
    EXPECT_EQ(view->swfVersion(), 0);
    EXPECT_EQ(view->frameRate(), 0.0f);
    EXPECT_EQ(view->flashBackgroundColor(), nullptr);
    EXPECT_EQ(view->flashVars(), std::nullopt);
    EXPECT_EQ(view->scaleType(), 0);
    EXPECT_EQ(view->sAlignType(), 0);
    EXPECT_TRUE(view->attributeKeys().empty());
    EXPECT_EQ(view->mode(), NP_EMBED);
    EXPECT_FALSE(view->mouseDownCanMoveWindow());
}

} // namespace
