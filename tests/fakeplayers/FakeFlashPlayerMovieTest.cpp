// The fake Flash plug-in playing the player movie's part: it recognises the player movie among
// loaded movies, opens the FLV named by myVars.movieName (resolved as a movie resolves it),
// obeys the play states and seeking, keeps the times, and answers the variables.
#include "FLVWriter.h"
#include "FakePlayerHost.h"
#include "SWFFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using variants::of;
namespace fs = std::filesystem;

std::shared_ptr<NSData> dataOf(const swffixture::Bytes& bytes)
{
    return NSData::dataWithBytesLength(bytes.data(), bytes.size());
}

// A movie whose SymbolClass tag names the player's document class (or another class).
swffixture::Bytes movieNaming(const std::string& className, bool compressed)
{
    swffixture::Bytes body = swffixture::standardFrame();
    swffixture::Bytes symbols{0x01, 0x00, 0x00, 0x00};
    symbols.insert(symbols.end(), className.begin(), className.end());
    symbols.push_back(0);
    swffixture::append(body, swffixture::tag(76, symbols));
    swffixture::append(body, swffixture::tag(0, {}));
    return compressed ? swffixture::compressedMovie(body) : swffixture::plainMovie(body);
}

struct PlayerMovieTest : ::testing::Test {
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("vantorel-flv-" + std::to_string(::getpid()));
        fs::create_directories(folder / "videos");
        clip = (folder / "videos" / "clip.flv").string();
        ASSERT_TRUE(flvfixture::write(clip, flvfixture::file({12.5, 320, 240})));
    }

    void TearDown() override { fs::remove_all(folder); }

    // The player movie loaded the way the Flash view loads it: the movie's URL is the FLV's file URL.
    void loadPlayer(const FakePlayerHost::Attributes& attributes = {{"flv-step", "0"}})
    {
        ASSERT_TRUE(host.start(attributes));
        ASSERT_TRUE(host.load(dataOf(movieNaming("VantorelFLVPlayer", true)), NSURL::fileURLWithPath(clip)));
    }

    std::string set(const std::string& name, const NPVariant& value)
    {
        return host.call("SetVariable", {of(name), value});
    }

    std::string get(const std::string& name) { return host.call("GetVariable", {of(name)}); }

    FakePlayerHost host{"FakeFlash", "application/x-shockwave-flash"};
    fs::path folder;
    std::string clip;
};

TEST_F(PlayerMovieTest, ThePlayerMovieIsRecognisedByItsClassPlainOrCompressed)
{
    struct Row {
        std::string className;
        bool compressed;
        const char* expected;
    };
    const Row rows[] = {
        {"VantorelFLVPlayer", true, "signature=CWS player=yes"},
        {"VantorelFLVPlayer", false, "signature=FWS player=yes"},
        {"SomeOtherMovie", true, "signature=CWS player=no"},
    };
    ASSERT_TRUE(host.start());
    for (const Row& row : rows) {
        host.log.clear();
        const auto movie = dataOf(movieNaming(row.className, row.compressed));
        ASSERT_TRUE(host.load(movie, NSURL::fileURLWithPath(clip)));
        const auto lines = host.lines("movie ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(row.expected), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("url=\"file://" + clip + '"'), std::string::npos) << lines[0];
    }
    // Another movie knows nothing of FLV files: the variables are plain ones.
    set("myVars.movieName", of(clip));
    EXPECT_TRUE(host.lines("FLV").empty());
    EXPECT_EQ(get("totTime"), "null");
}

TEST_F(PlayerMovieTest, OpensTheFLVAndAnswersItsNumbers)
{
    loadPlayer();
    EXPECT_EQ(get("totTime"), "double:0");
    set("myVars.movieName", of(clip));
    EXPECT_EQ(host.lines("FLV open"),
        std::vector<std::string>{"FLV open " + clip + " -> ok duration=12.5 width=320 height=240"});
    EXPECT_EQ(get("flvStatus"), "string:\"ok\"");
    EXPECT_EQ(get("totTime"), "double:12.5");
    EXPECT_EQ(get("curTime"), "double:0");
    // The sizes wait for getSizes.
    EXPECT_EQ(get("movieWidth"), "double:0");
    set("myVars.getSizes", of(1));
    EXPECT_EQ(get("movieWidth"), "double:320");
    EXPECT_EQ(get("movieHeight"), "double:240");
    // The variables that were set read back as given.
    EXPECT_EQ(get("myVars.getSizes"), "int:1");
}

// A relative name is resolved against the folder of the movie's own URL, as a movie resolves it;
// so "videos/clip.flv" given for a movie at .../videos/clip.flv names .../videos/videos/clip.flv.
TEST_F(PlayerMovieTest, ARelativeNameIsResolvedAgainstTheMovieURL)
{
    loadPlayer();
    set("myVars.movieName", of(std::string("videos/clip.flv")));
    const std::string wrong = (folder / "videos" / "videos" / "clip.flv").string();
    EXPECT_EQ(host.lines("FLV open"), std::vector<std::string>{"FLV open " + wrong + " -> error cannot open file"});
    set("myVars.movieName", of(std::string("clip.flv")));
    EXPECT_EQ(get("totTime"), "double:12.5");
}

TEST_F(PlayerMovieTest, PlayStatesSeekingAndRepeat)
{
    loadPlayer();
    set("myVars.movieName", of(clip));
    struct Row {
        const char* name; // a variable to set, or "advance"
        double value;
        const char* curTime;
    };
    const Row rows[] = {
        {"autoRepeat", 0, "double:0"},
        {"advance", 2, "double:2"},
        {"myVars.playState", 3, "double:2"},
        {"advance", 1, "double:2"},
        {"myVars.playState", 1, "double:2"},
        {"advance", 1, "double:3"},
        {"myVars.playState", 5, "double:0"},
        {"myVars.playState", 6, "double:5"},
        {"myVars.playState", 6, "double:10"},
        {"myVars.playState", 6, "double:12.5"},
        {"seekTime", 10, "double:12.5"},
        {"myVars.playState", 7, "double:10"},
        {"advance", 5, "double:12.5"},
        {"advance", 1, "double:12.5"},
        {"myVars.playState", 4, "double:0"},
        {"advance", 1, "double:0"},
        {"autoRepeat", 1, "double:0"},
        {"myVars.playState", 1, "double:0"},
        {"advance", 13, "double:0.5"},
        {"seekTime", -3, "double:0.5"},
        {"myVars.playState", 7, "double:0"},
        {"seekTime", 99, "double:0"},
        {"myVars.playState", 7, "double:12.5"},
    };
    for (const Row& row : rows) {
        const std::string name = row.name;
        if (name == "advance")
            EXPECT_EQ(host.log.control("flv-advance " + std::to_string(row.value)), 0);
        else if (name == "seekTime")
            set(name, of(row.value));
        else
            set(name, of(static_cast<int32_t>(row.value)));
        EXPECT_EQ(get("curTime"), row.curTime) << row.name << " " << row.value;
    }
    set("myVars.playState", of(1e20));
    set("myVars.playState", of(std::string("abc")));
    EXPECT_EQ(host.lines("FLV state 2147483647"), std::vector<std::string>{"FLV state 2147483647 unknown"});
    EXPECT_EQ(host.lines("FLV state 0"), std::vector<std::string>{"FLV state 0 unknown"});
    EXPECT_EQ(host.lines("FLV ended").size(), 1u);
    EXPECT_EQ(host.lines("FLV looped").size(), 1u);
    EXPECT_EQ(host.lines("FLV state 7"), (std::vector<std::string>{"FLV state 7 -> playing at 10",
                                             "FLV state 7 -> playing at 0", "FLV state 7 -> playing at 12.5"}));
}

TEST_F(PlayerMovieTest, TimeAdvancesAtNullEventsWhilePlaying)
{
    loadPlayer({{"flv-step", "0.5"}});
    set("myVars.movieName", of(clip));
    for (int i = 0; i < 3; ++i)
        host.view->sendNullEvent();
    EXPECT_EQ(get("curTime"), "double:1.5");
    set("myVars.playState", of(3));
    host.view->sendNullEvent();
    EXPECT_EQ(get("curTime"), "double:1.5");
}

TEST_F(PlayerMovieTest, AnswersAsStringsOrWrongKindsBySwitch)
{
    loadPlayer({{"flv-step", "0"}, {"flv-answers", "string"}, {"answer-GetVariable:curTime", "object"}});
    set("myVars.movieName", of(clip));
    EXPECT_EQ(get("totTime"), "string:\"12.5\"");
    EXPECT_EQ(get("curTime"), "object");
}

// A file the movie cannot play: it says why, and every time and size is 0.
TEST_F(PlayerMovieTest, MissingOrDamagedFilesGiveZerosAndAStatus)
{
    const std::vector<uint8_t> good = flvfixture::file({30, 640, 480});
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* status;
    };
    const Row rows[] = {
        {"not an FLV file", {'F', 'W', 'S', 1, 2, 3, 4, 5, 6, 7}, "string:\"error: not an FLV file\""},
        {"header only", {good.begin(), good.begin() + 13}, "string:\"error: no metadata\""},
        {"metadata cut short", {good.begin(), good.begin() + 40}, "string:\"error: damaged tag\""},
        {"metadata without numbers", flvfixture::file({}, 0), "string:\"ok\""},
        {"header size beyond the file", {'F', 'L', 'V', 1, 1, 0, 0, 1, 0}, "string:\"error: damaged header\""},
    };
    loadPlayer();
    for (const Row& row : rows) {
        const std::string path = (folder / "damaged.flv").string();
        ASSERT_TRUE(flvfixture::write(path, row.bytes));
        set("myVars.movieName", of(path));
        set("myVars.getSizes", of(1));
        EXPECT_EQ(get("flvStatus"), row.status) << row.name;
        EXPECT_EQ(get("totTime"), "double:0") << row.name;
        EXPECT_EQ(get("movieWidth"), "double:0") << row.name;
    }
    set("myVars.movieName", of((folder / "absent.flv").string()));
    EXPECT_EQ(get("flvStatus"), "string:\"error: cannot open file\"");
}

} // namespace
