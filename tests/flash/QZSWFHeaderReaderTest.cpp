// The movie header as the Flash view receives it, from whole, compressed, short and damaged data.
#include <Vantorel/QZSWFHeaderReader.h>

#include <Vantorel/QZFlashStream.h>

#include "SWFFixture.h"
#include "SWFHeaderReference.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace swffixture;

// Checks QZSWFHeaderReader::read in three ways: against a table of hand-written headers, against
// swfreference::readHeader on the same bytes, and with bodies that sit right at the inflate limit.
// Movies are put together from bytes: standardBody joins the frame fields and the tags, and the
// fixture helpers add the file header in front. headerCases feeds both the table test and the
// comparison test, so a new row is checked by both. expectedHeader builds the answers, and a
// negative rgb stands for a movie whose colour tag is not found.
QZSWFHeader expectedHeader(int32_t version, int32_t l, int32_t t, int32_t r, int32_t b, float rate, int rgb = -1)
{
    QZSWFHeader h;
    h.swfVersion = version;
    h.left = l;
    h.top = t;
    h.right = r;
    h.bottom = b;
    h.frameRate = rate;
    // Without a colour the three background fields keep the defaults of QZSWFHeader, so those rows
    // also check the defaults.
    if (rgb >= 0) {
        h.hasBackgroundTag = true;
        h.backgroundRGB = static_cast<uint32_t>(rgb);
        // Dividing as double and narrowing afterwards matters because the colours are compared
        // exactly. For 0x336699 the red byte is 51, and 51 / 255.0 narrows to 0.2f. The top byte
        // needs no mask as long as rgb stays within 24 bits.
        h.backgroundColor = {float((rgb >> 16) / 255.0), float(((rgb >> 8) & 0xFF) / 255.0), float((rgb & 0xFF) / 255.0), 0};
    }
    return h;
}

// In twips, 20 to a pixel: 11000 x 8000 is a 550 x 400 stage. These numbers have to match the
// bytes standardFrame() yields.
const QZSWFHeader kStandard = expectedHeader(10, 0, 0, 11000, 8000, 24.0f, 0x336699);
const QZSWFHeader kStandardNoColour = expectedHeader(10, 0, 0, 11000, 8000, 24.0f);

// The first argument is taken by value, so the append changes a copy and shared pieces such as the
// colour tag stay as they were.
Bytes with(Bytes a, const Bytes& b)
{
    append(a, b);
    return a;
}

Bytes standardBody(const Bytes& tags)
{
    return with(standardFrame(), tags);
}

// One input and its answer. An empty `expected` means read must return nothing, which differs from
// a header full of zeros: "FWS" alone gives the latter.
struct HeaderCase {
    std::string name;
    Bytes movie;
    std::optional<QZSWFHeader> expected;
};

// Tag headers are little-endian words, the code above six bits of length: 0x43 0x12 is 0x1243,
// code 73 and length 3. A length of 63 announces a 32-bit length, as in 0xFF 0x15, code 87. Frame
// rates are 8.8 fixed point, so 0x80 0xFF is -128 / 256 = -0.5. In the row near 4 GB, adding
// 0xFFFFFFF6 in 32 bits would step ten bytes back instead of leaving the data.
std::vector<HeaderCase> headerCases()
{
    const Bytes colour = setBackgroundColor(0x33, 0x66, 0x99);
    Bytes truncatedStored = header('C', 10, 0);
    // Stored blocks carry the body bytes unchanged, so a cut at a byte count falls at a known
    // place in the body.
    Bytes stored = zlibStored(standardBody(colour));
    // The sum is the zlib header, the stored block's header, the frame fields and the tag's own
    // two-byte header. The three colour bytes are gone, hence the row expects the frame with the
    // default colour.
    stored.resize(2 + 5 + 13 + 2); // the frame fields and half the tag inflate
    append(truncatedStored, stored);

    return {
        {"uncompressed", plainMovie(standardBody(colour)), kStandard},
        {"compressed", compressedMovie(standardBody(colour)), kStandard},
        {"compressed as stored blocks", with(header('C', 10, 0), zlibStored(standardBody(colour))), kStandard},
        {"any other first byte reads as uncompressed", plainMovie(standardBody(colour), 'Z'), kStandard},
        {"negative rectangle",
         plainMovie(with({0x87, 0xF9, 0xC1, 0x57, 0xC7, 0xFC, 0xE0, 0xFA, 0x00, 0x00, 0x18, 0x01, 0x00}, colour)),
         expectedHeader(10, -200, -100, 11000, 8000, 24.0f, 0x336699)},
        {"frame rate is signed", plainMovie(with({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x80, 0xFF, 0, 0}, colour)),
         expectedHeader(10, 0, 0, 11000, 8000, -0.5f, 0x336699)},
        {"Nbits 0", plainMovie(with({0x00, 0x00, 0x0C, 0x01, 0x00}, colour)), expectedHeader(10, 0, 0, 0, 0, 12.0f, 0x336699)},
        {"tag 73 skipped by its length", plainMovie(standardBody(with({0x43, 0x12, 9, 9, 9}, colour))), kStandard},
        {"long tag header skipped by its UI32 length",
         compressedMovie(standardBody(with(tag(87, Bytes(500, 9), true), colour))), kStandard},
        {"a long header may hold a short length", plainMovie(standardBody(with(tag(2, {9, 9}, true), colour))), kStandard},
        {"SetBackgroundColor in the long form", plainMovie(standardBody(tag(9, {0x33, 0x66, 0x99}, true))), kStandard},
        {"the End tag does not stop the scan", plainMovie(standardBody(with(tag(0, {}), colour))), kStandard},
        {"tags inside a sprite are not visited", plainMovie(standardBody(tag(39, with({1, 0, 1, 0}, colour)))), kStandardNoColour},
        {"only the first SetBackgroundColor counts",
         plainMovie(standardBody(with(colour, setBackgroundColor(1, 2, 3)))), kStandard},
        {"no SetBackgroundColor gives the default", plainMovie(standardBody(tag(1, {}))), kStandardNoColour},
        {"a truncated SetBackgroundColor gives the default", plainMovie(standardBody({0x43, 0x02, 0x33, 0x66})), kStandardNoColour},
        {"a truncated long length gives the default", plainMovie(standardBody({0x7F, 0x02, 3, 0, 0})), kStandardNoColour},
        {"a length past the end ends the scan",
         plainMovie(standardBody(with({0xFF, 0x15, 100, 0, 0, 0}, colour))), kStandardNoColour},
        {"a length near 4 GB does not wrap around",
         plainMovie(standardBody(with({0xFF, 0x15, 0xF6, 0xFF, 0xFF, 0xFF}, colour))), kStandardNoColour},
        {"the three bytes FWS", {'F', 'W', 'S'}, expectedHeader(0, 0, 0, 0, 0, 0)},
        {"CWS alone", {'C', 'W', 'S'}, expectedHeader(0, 0, 0, 0, 0, 0)},
        {"a file length cut short", {'F', 'W', 'S', 7, 1, 2}, expectedHeader(7, 0, 0, 0, 0, 0)},
        {"a compressed movie with no body", header('C', 6, 8), expectedHeader(6, 0, 0, 0, 0, 0)},
        {"a rectangle cut short", plainMovie({0x78, 0x00}), expectedHeader(10, 0, 0, 0, 0, 0)},
        {"a frame rate cut short", plainMovie({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x18}),
         expectedHeader(10, 0, 0, 11000, 8000, 0)},
        {"a body that is not zlib data is read as it stands", plainMovie(standardBody(colour), 'C'), kStandard},
        {"a body that inflates in part is read as far as it inflated", truncatedStored, kStandardNoColour},
        {"empty data", {}, std::nullopt},
        {"GIF data", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, std::nullopt},
        {"two bytes", {'F', 'W'}, std::nullopt},
        {"a broken signature", {'F', 'W', 'X', 10}, std::nullopt},
        {"a broken signature, compressed", {'C', 'S', 'W', 10, 0, 0, 0, 0}, std::nullopt},
    };
}

TEST(QZSWFHeaderReader, ReadsWhatTheViewNeedsFromEachKindOfData)
{
    for (const auto& c : headerCases()) {
        SCOPED_TRACE(c.name);
        auto header = QZSWFHeaderReader::read(c.movie.data(), c.movie.size());
        // Stops the test on a mismatch, because the checks below dereference `expected` whenever a
        // header came back.
        ASSERT_EQ(header.has_value(), c.expected.has_value());
        if (!header)
            continue;
        EXPECT_EQ(header->swfVersion, c.expected->swfVersion);
        EXPECT_EQ((std::array{header->left, header->top, header->right, header->bottom}),
                  (std::array{c.expected->left, c.expected->top, c.expected->right, c.expected->bottom}));
        // Exact comparison holds here: a rate in 1/256 steps has an exact float form.
        EXPECT_EQ(header->frameRate, c.expected->frameRate);
        EXPECT_EQ(header->hasBackgroundTag, c.expected->hasBackgroundTag);
        EXPECT_EQ(header->backgroundRGB, c.expected->backgroundRGB);
        EXPECT_EQ(header->backgroundColor, c.expected->backgroundColor);
    }
}

TEST(QZSWFHeaderReader, ColoursCarryAlphaZeroAndTheDefaultIsWhite)
{
    // The size is written out because the movie is a temporary without a name: 8 bytes of file
    // header, 13 of frame fields and 5 of colour tag. The temporary lives until the end of this
    // statement, long enough for the call.
    auto found = QZSWFHeaderReader::read(plainMovie(standardBody(setBackgroundColor(0x33, 0x66, 0x99))).data(), 26);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->backgroundColor, (QZSWFColor{0.2f, 0.4f, 0.6f, 0.0f}));
    Bytes fws{'F', 'W', 'S'};
    EXPECT_EQ(QZSWFHeaderReader::read(fws.data(), fws.size())->backgroundColor, (QZSWFColor{1, 1, 1, 0}));
    EXPECT_FALSE(QZSWFHeaderReader::read(nullptr, 0));
}

// The reader inflates only as far as it reads; the straightforward read through one stream that
// holds the whole inflated movie must give the same answers.
TEST(QZSWFHeaderReader, AgreesWithAReadOfTheWholeInflatedMovie)
{
    for (const auto& c : headerCases()) {
        SCOPED_TRACE(c.name);
        // Compares the optionals whole, so both readers must also agree on when there is no
        // header. The prefix loop below stops at 63 bytes, which keeps the long rows cheap.
        EXPECT_EQ(QZSWFHeaderReader::read(c.movie.data(), c.movie.size()),
                  swfreference::readHeader(c.movie.data(), c.movie.size()));
        // every prefix is a truncated movie of its own
        for (size_t n = 0; n < std::min<size_t>(c.movie.size(), 64); ++n)
            ASSERT_EQ(QZSWFHeaderReader::read(c.movie.data(), n), swfreference::readHeader(c.movie.data(), n)) << n;
    }
}

// A body inflates to at most the stream's limit: a tag ending inside it is skipped, one that ends
// beyond it leaves the colour behind it unread, however the zeros compress.
TEST(QZSWFHeaderReader, InflatesNoFurtherThanTheLimit)
{
    const uint32_t limit = QZFlashStream::kMaxInflatedSize;
    const Bytes colour = setBackgroundColor(0x33, 0x66, 0x99);
    // With 0 spare bytes the inflated body ends exactly at the limit; with 1, the last byte of the
    // colour tag falls outside it.
    for (uint32_t spare : {0u, 1u}) {
        SCOPED_TRACE(spare);
        // The inflated body adds up to 13 + 6 + tagBody + 5 = limit + spare. Whoever changes the
        // prefix or the colour tag has to change these numbers too.
        uint32_t tagBody = limit - 13 - 6 - 5 + spare; // frame fields, long tag header, colour tag
        // Code 87 with the long-length mark; the four length bytes follow from putLE.
        Bytes prefix = standardBody({0xFF, 0x15});
        putLE(prefix, tagBody, 4);
        Bytes movie = compressedMovieWithZeros(prefix, tagBody, colour);
        auto header = QZSWFHeaderReader::read(movie.data(), movie.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->hasBackgroundTag, spare == 0);
        // The frame fields lie at the front of the body, so they must be read in both rounds.
        EXPECT_EQ(header->right, 11000);
    }
}

} // namespace
