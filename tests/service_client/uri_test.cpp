#include "CloudStorage/Http/URI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using CloudStorage::Http::URI;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

URI parsed(std::string_view text, std::string_view defaultScheme = {}) {
  const auto uri = URI::parse(text, defaultScheme);
  EXPECT_TRUE(uri) << text;
  return uri.value_or(URI());
}

TEST(URI, IsParsed) {
  const auto uri = parsed("http://store.example.test:9000/base/path?a=1&b=2");
  EXPECT_EQ(uri.scheme(), "http");
  EXPECT_EQ(uri.host(), "store.example.test");
  EXPECT_EQ(uri.port(), 9000);
  EXPECT_EQ(uri.path(), "/base/path");
  EXPECT_THAT(uri.query(), ElementsAre(Pair("a", "1"), Pair("b", "2")));
}

TEST(URI, KeepsEveryByte) {
  for (const std::string text : {"https://host/",
                                 "http://host/",
                                 "https://host:1/",
                                 "https://host:65535/x",
                                 "https://127.0.0.1:9000/",
                                 "https://[::1]:9000/",
                                 "https://[2001:db8::1]/a",
                                 "https://host/a/../c/./d//e/",
                                 "https://host/a%20b%2fc%2F(1)'!*",
                                 "https://host/?a=",
                                 "https://host/?b=2&a=1&b=2",
                                 "https://host/?a=b=c==",
                                 "https://host/?a=%2f%2F+x:/?@",
                                 "https://host/?=novalue",
                                 "https://host/?$skiptoken=s!M%21x&$top=5",
                                 "https://under_score.host-1/",
                                 "https://host/?u=http://other/",
                                 "https://host./",
                                 "https://host/?novalue",
                                 "https://host/?a&&b=&c&",
                                 "https://host/?&a=1"}) {
    EXPECT_EQ(parsed(text).toString(), text);
  }
}

TEST(URI, HasARootPathOnTheWireIfItHasNone) {
  EXPECT_EQ(parsed("https://host").toString(), "https://host/");
  EXPECT_EQ(parsed("https://host").path(), "");
  EXPECT_EQ(parsed("https://host?a=1").toString(), "https://host/?a=1");
}

TEST(URI, ParameterWithoutAValueHasAnEmptyOne) {
  const auto uri = parsed("https://host/?acl&b=1");
  EXPECT_THAT(uri.query(), ElementsAre(Pair("acl", ""), Pair("b", "1")));
  EXPECT_EQ(uri.queryText(), "acl=&b=1");
}

TEST(URI, ParsedQueryIsNormalisedOnceItIsChanged) {
  auto uri = parsed("https://host/?z&&a=1&");
  uri.addQueryStringParameter("b", "2");
  EXPECT_EQ(uri.toString(), "https://host/?z=&a=1&b=2");
  uri = parsed("https://host/?z&&a=1&");
  uri.sortQuery();
  EXPECT_EQ(uri.toString(), "https://host/?a=1&z=");
}

TEST(URI, EmptyParametersAreDropped) {
  EXPECT_THAT(parsed("https://host/?").query(), IsEmpty());
  EXPECT_EQ(parsed("https://host/?").toString(), "https://host/");
  EXPECT_EQ(parsed("https://host/?&a=1&&b=2&").queryText(), "a=1&b=2");
}

TEST(URI, SchemeAndHostAreFoldedToLowerCaseAndNothingElse) {
  EXPECT_EQ(parsed("HTTPS://Store.Example.TEST/Path?Name=Value").toString(),
            "https://store.example.test/Path?Name=Value");
  EXPECT_EQ(parsed("https://[2001:DB8::ABCD]/").host(), "[2001:db8::abcd]");
}

TEST(URI, DefaultSchemeFillsAMissingOneOnly) {
  EXPECT_EQ(parsed("host:8080/x", "https").toString(), "https://host:8080/x");
  EXPECT_EQ(parsed("http://host/x", "https").toString(), "http://host/x");
  EXPECT_EQ(URI::parse("host/x"), std::nullopt);
}

TEST(URI, PortIsTheDefaultUnlessGiven) {
  EXPECT_EQ(parsed("http://host/").port(), 80);
  EXPECT_EQ(parsed("https://host/").port(), 443);
  EXPECT_EQ(parsed("http://host:443/").port(), 443);
}

TEST(URI, AuthorityOmitsTheDefaultPort) {
  EXPECT_EQ(parsed("https://host:443/").authority(), "host");
  EXPECT_EQ(parsed("http://host:80/").authority(), "host");
  EXPECT_EQ(parsed("http://host:443/").authority(), "host:443");
  EXPECT_EQ(parsed("https://host:80/").authority(), "host:80");
  EXPECT_EQ(parsed("https://[::1]:9000/").authority(), "[::1]:9000");
  EXPECT_EQ(parsed("https://[::1]/").authority(), "[::1]");
}

TEST(URI, DefaultPortChangesWithTheScheme) {
  auto uri = parsed("http://host:80/");
  uri.setScheme("https");
  EXPECT_EQ(uri.port(), 443);
  EXPECT_EQ(uri.toString(), "https://host/");
}

TEST(URI, OtherPortStaysWhenTheSchemeChanges) {
  auto uri = parsed("http://host:8080/");
  uri.setScheme("https");
  EXPECT_EQ(uri.toString(), "https://host:8080/");
}

TEST(URI, InvalidUrlsAreRefused) {
  const std::vector<std::string> texts = {"",
                                          "https://",
                                          "https:///path",
                                          "https://?a=1",
                                          "https://:80/",
                                          "://host/",  // no host
                                          "ftp://host/",
                                          "file:///etc/passwd",
                                          "httpsx://host/",
                                          "https:/host/",  // scheme
                                          "https://host:/",
                                          "https://host:0/",
                                          "https://host:65536/",
                                          "https://host:-1/",
                                          "https://host:+80/",
                                          "https://host:80x/",
                                          "https://host:0x50/",
                                          "https://host:99999999999/",
                                          "https://user@host/",
                                          "https://user:pass@host/",
                                          "https://user:80@host/",  // user
                                          "https://host/#top",
                                          "https://host#top",
                                          "https://host/?a=1#top",  // fragment
                                          "https://ho st/",
                                          "https://host/a b",
                                          " https://host/",
                                          "https://host/ ",  // spaces
                                          "https://host/a\tb",
                                          "https://host/\n",
                                          "https://host/\x7f",  // control
                                          std::string("https://host/a\0b", 16),
                                          "https://h\xC3\xB6st/",
                                          "https://host/\xC3\xA9",
                                          "https://.host/",
                                          "https://ho..st/",
                                          "https://ho%20st/",
                                          "https://host\\path/",
                                          "https://host,other/",
                                          "https://" + std::string(254, 'a') + "/",
                                          "https://::1/",
                                          "https://[::1/",
                                          "https://::1]/",
                                          "https://[]/",
                                          "https://[host]/",
                                          "https://[::1]x/",
                                          "https://[::1]:/",
                                          "https://[::1%25eth0]/"};
  for (const auto& text : texts) {
    EXPECT_EQ(URI::parse(text), std::nullopt) << text;
    EXPECT_EQ(URI::parse(text, "https"), std::nullopt) << text;
  }
}

TEST(URI, SegmentsAreEncodedAndAppended) {
  auto uri = parsed("https://host");
  uri.addPathSegment("bucket");
  uri.addPathSegment("a/b c");
  EXPECT_EQ(uri.path(), "/bucket/a%2Fb%20c");
}

TEST(URI, SegmentsAreAppendedToABasePathWithOneSlashBetween) {
  for (const char* base : {"https://host/base", "https://host/base/"}) {
    auto uri = parsed(base);
    uri.addPathSegment("bucket");
    EXPECT_EQ(uri.path(), "/base/bucket");
  }
}

TEST(URI, PathsKeepTheirSlashes) {
  auto uri = parsed("https://host/bucket");
  uri.addPath("photos/a b+c=(1)~/");
  EXPECT_EQ(uri.path(), "/bucket/photos/a%20b%2Bc%3D%281%29~/");
}

TEST(URI, ParametersAreEncodedOnceAndKeepTheirOrder) {
  auto uri = parsed("https://host/?z=%41");
  uri.addQueryStringParameter("delimiter", "/");
  uri.addQueryStringParameter("a b", "x&y=z%");
  uri.addQueryStringParameter("empty", "");
  EXPECT_EQ(uri.toString(), "https://host/?z=%41&delimiter=%2F&a%20b=x%26y%3Dz%25&empty=");
}

TEST(URI, SortingOrdersByEncodedNameThenByEncodedValue) {
  auto uri = parsed("https://host/?b=2&a~=1&B=3&a=2&a=%2B&a=1&a-=0");
  uri.sortQuery();
  EXPECT_EQ(uri.queryText(), "B=3&a=%2B&a=1&a=2&a-=0&a~=1&b=2");
}

TEST(URI, HostIsReplacedAndThePortKept) {
  auto uri = parsed("https://host:9000/path?a=1");
  uri.setHost("other");
  EXPECT_EQ(uri.toString(), "https://other:9000/path?a=1");
}

}  // namespace
