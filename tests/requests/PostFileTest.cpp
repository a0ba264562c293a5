// A post whose buffer names a file sends that file's bytes as they are, or no body at all.
#include "host/PluginPostBody.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

class PostFile : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantorel-post-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        for (const auto& path : m_made)
            ::unlink(path.c_str());
        ::rmdir(m_dir.c_str());
    }

    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = made(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string made(const std::string& name)
    {
        m_made.push_back(m_dir + "/" + name);
        return m_made.back();
    }
    static PluginPostBody post(const std::string& pathBytes)
    {
        return PluginPostBody::fromBuffer(static_cast<uint32_t>(pathBytes.size()), pathBytes.data(), true);
    }
    static std::string body(const PluginPostBody& post) { return std::string(post.body.begin(), post.body.end()); }

    std::string m_dir;
    std::vector<std::string> m_made;
};

TEST_F(PostFile, SendsTheFileUntouchedEvenWhenItLooksLikeAHeaderBlock)
{
    const std::string content = "Content-Length: 1\r\nA: b\r\n\r\nabc\0\xff\n"s;
    const std::string path = write("body.bin", content);
    for (const std::string& bytes : {path, path + '\0'}) {
        const PluginPostBody sent = post(bytes);
        EXPECT_EQ(body(sent), content);
        EXPECT_FALSE(sent.hasHeaderFields());
    }
}

TEST_F(PostFile, ReadsAFileLargerThanOneReadWhole)
{
    std::string content(200000, 'x');
    content[123456] = '\0';
    EXPECT_EQ(body(post(write("large.bin", content))), content);
}

TEST_F(PostFile, AFileThatCannotBeReadGivesNoBody)
{
    const std::string real = write("real", "data");
    const std::string fifo = made("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<const char*, std::string> cases[] = {
        {"missing file", m_dir + "/missing"},
        {"folder", m_dir},
        {"FIFO (would block)", fifo},
        {"device without end", "/dev/zero"},
        {"empty path", ""},
        {"NUL inside the path", real + "\0x"s},
        {"only a NUL", "\0"s},
        {"empty file", write("empty", "")},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_TRUE(post(bytes).body.empty()) << what;
    EXPECT_TRUE(PluginPostBody::fromBuffer(8, nullptr, true).body.empty());
}

TEST_F(PostFile, AFileWithoutReadPermissionGivesNoBody)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = write("secret", "data");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_TRUE(post(path).body.empty());
}

} // namespace
