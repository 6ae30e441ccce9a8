#include "platform/url.h"

#include <gtest/gtest.h>

namespace vorl {
namespace {

struct UrlCase {
    const char* text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
};

TEST(Url, SplitsSchemeAndHostAsTheyAreWritten) {
    const UrlCase cases[] = {
        {"http://127.0.0.1:8765/api/status", "http", "127.0.0.1"},
        {"https://user:secret@example.org:8443/a?b#c", "https", "example.org"},
        {"http://[::1]:8765/", "http", "::1"},
        {"HTTP://LocalHost/", "HTTP", "LocalHost"},
        {"http:///path/without/host", "http", std::nullopt},
        {"http:no-slashes", "http", std::nullopt},
        {"file:///home/a/b.html", "file", std::nullopt},
        {"about:blank", "about", std::nullopt},
        {"data:text/html,<p>x</p>", "data", std::nullopt},
        {"blob:http://127.0.0.1:8765/1d3b", "blob", std::nullopt},
        {"mailto:someone@example.org", "mailto", std::nullopt},
        {"relative/path", std::nullopt, std::nullopt},
        {"//example.org/no-scheme", std::nullopt, "example.org"},
    };
    for (const auto& expected : cases) {
        auto url = Url::parse(expected.text);
        ASSERT_TRUE(url) << expected.text;
        EXPECT_EQ(url->scheme(), expected.scheme) << expected.text;
        EXPECT_EQ(url->host(), expected.host) << expected.text;
        EXPECT_EQ(url->string(), expected.text);
    }
}

TEST(Url, ThePortIsTheNumberTheAuthorityNames) {
    const std::pair<const char*, std::optional<long>> cases[] = {
        {"http://127.0.0.1:8765/api/status", 8765},
        {"http://[::1]:8765/", 8765},
        {"http://user:secret@localhost:80/", 80},
        {"http://localhost/", std::nullopt},
        {"http://[::1]/", std::nullopt},
        {"http://localhost:/", std::nullopt},
        {"http://localhost:87x5/", std::nullopt},
        {"http://localhost:65536/", std::nullopt},
        {"file:///a:8765/b", std::nullopt},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(Url::parse(text)->port(), port) << text;
}

TEST(Url, RejectsTextThatIsNoUrl) {
    EXPECT_FALSE(Url::parse(""));
    EXPECT_FALSE(Url::parse("http://exa mple.org/"));
    EXPECT_FALSE(Url::parse("http://example.org/\n"));
}

TEST(Url, FileUrlsCarryAnyPathThereAndBack) {
    std::filesystem::path path = "/tmp/VORL Vorudi – motor.log/æøå %41 #?";
    Url url = Url::fileUrl(path);
    EXPECT_TRUE(url.isFileUrl());
    EXPECT_EQ(url.string().find(' '), std::string::npos);
    EXPECT_EQ(url.filePath(), path);
    EXPECT_EQ(Url::parse(url.string())->filePath(), path);
}

TEST(Url, AppendsPathComponentsAfterOneSlash) {
    Url base = *Url::parse("http://127.0.0.1:8765/");
    EXPECT_EQ(base.appendingPathComponent("api/status").string(), "http://127.0.0.1:8765/api/status");
    EXPECT_EQ(Url::parse("http://h/a")->appendingPathComponent("b").string(), "http://h/a/b");
}

} // namespace
} // namespace vorl
