// The player movie built from our own source: the committed file is what the source gives, the
// header reader reads it, and the fake Flash plug-in takes it for the player movie.
#include "FLVWriter.h"
#include "FakePlayerHost.h"

#include <Vantorel/QZSWFHeaderReader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using variants::of;

// A file that can't be opened gives an empty string, not an error, so callers must check for that
// where it matters.
std::string bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::string committed = testpaths::sourceFile("flash/player/flv.swf");

TEST(PlayerMovieFile, TheCommittedMovieIsWhatTheSourceGives)
{
#ifdef VANTOREL_REBUILT_PLAYER_MOVIE
    const std::string rebuilt = bytesOf(VANTOREL_REBUILT_PLAYER_MOVIE);
    // Without this, two unreadable files would compare as equal. The comparison below is wrapped
    // in EXPECT_TRUE so that a difference doesn't print the binary contents.
    ASSERT_FALSE(rebuilt.empty());
    EXPECT_TRUE(rebuilt == bytesOf(committed)) << "flash/player/flv.swf differs from a build of VantorelFLVPlayer.hx";
#else
    GTEST_SKIP() << "haxe is not installed; the committed movie was not rebuilt";
#endif
}

TEST(PlayerMovieFile, TheHeaderReaderReadsIt)
{
    const std::string movie = bytesOf(committed);
    const auto header = QZSWFHeaderReader::read(movie.data(), movie.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->swfVersion, 10);
    EXPECT_EQ(header->left, 0);
    EXPECT_EQ(header->top, 0);
    // SWF rectangles are in twips, 20 to a pixel, so 6400 by 4800 is a stage of 320 by 240 pixels.
    EXPECT_EQ(header->right, 6400);
    EXPECT_EQ(header->bottom, 4800);
    EXPECT_EQ(header->frameRate, 30.0f);
    EXPECT_TRUE(header->hasBackgroundTag);
    EXPECT_EQ(header->backgroundRGB, 0x000000u);
}

TEST(PlayerMovieFile, TheFakeFlashTakesItForThePlayerMovie)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("vantorel-player-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string clip = (folder / "clip.flv").string();
    // The leading 4 is the value that totTime must return once the movie has been given this clip.
    ASSERT_TRUE(flvfixture::write(clip, flvfixture::file({4, 160, 120})));
    FakePlayerHost host("FakeFlash", "application/x-shockwave-flash");
    ASSERT_TRUE(host.start({{"flv-step", "0"}}));
    ASSERT_TRUE(host.load(NSData::dataWithContentsOfFile(committed), NSURL::fileURLWithPath(clip)));
    const auto movies = host.lines("movie ");
    ASSERT_EQ(movies.size(), 1u);
    // CWS is the signature of a zlib-compressed SWF, so the plug-in must recognise the player
    // movie in its compressed form.
    EXPECT_NE(movies[0].find("signature=CWS player=yes"), std::string::npos) << movies[0];
    host.call("SetVariable", {of(std::string("myVars.movieName")), of(clip)});
    EXPECT_EQ(host.call("GetVariable", {of(std::string("totTime"))}), "double:4");
    fs::remove_all(folder);
}

} // namespace
