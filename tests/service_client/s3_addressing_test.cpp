#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Client/S3/S3Addressing.h"

namespace {

namespace S3 = CloudStorage::Client::S3;
using CloudStorage::Http::URI;
using S3::Partition;
using Location = S3::Model::BucketLocationConstraint;

S3::S3Endpoint endpointOf(const std::string& text) {
  const auto endpoint = S3::parseEndpoint(text);
  EXPECT_TRUE(endpoint) << text;
  return endpoint.value_or(S3::S3Endpoint());
}

struct EndpointForm {
  const char* text;
  const char* base;
};

TEST(S3Endpoint, FormsAreParsed) {
  for (const auto& [text, base] :
       {EndpointForm{"", "https://s3.amazonaws.com/"},
        EndpointForm{"https://s3.amazonaws.com", "https://s3.amazonaws.com/"},
        EndpointForm{"s3.wasabisys.com", "https://s3.wasabisys.com/"},
        EndpointForm{"HTTPS://S3.Wasabisys.COM", "https://s3.wasabisys.com/"},
        EndpointForm{"http://store.test", "http://store.test/"},
        EndpointForm{"store.test:9000", "https://store.test:9000/"},
        EndpointForm{"http://127.0.0.1:9000", "http://127.0.0.1:9000/"},
        EndpointForm{"https://[::1]:9000", "https://[::1]:9000/"},
        EndpointForm{"https://store.test:443", "https://store.test/"},
        EndpointForm{"https://store.test/base", "https://store.test/base"},
        EndpointForm{"https://store.test/a/b", "https://store.test/a/b"},
        EndpointForm{"https://store.test/", "https://store.test/"},
        EndpointForm{"https://store.test///", "https://store.test/"},
        EndpointForm{"https://store.test/base/", "https://store.test/base"}}) {
    EXPECT_EQ(endpointOf(text).base.toString(), base) << text;
  }
}

TEST(S3Endpoint, InvalidTextIsRefused) {
  for (const char* text :
       {"/", "https://", "://", "ftp://store.test", "store.test:port", "store test",
        "https://user:secret@store.test", "https://store.test?a=1", "https://store.test/#top",
        "https://store.test:99999", "\n", "https://st\xC3\xB6re.test"}) {
    EXPECT_EQ(S3::parseEndpoint(text).has_value(), false) << text;
  }
}

struct HostMeaning {
  const char* endpoint;
  Partition partition;
  const char* region;
};

constexpr HostMeaning kHosts[] = {
    {"s3.amazonaws.com", Partition::Aws, ""},
    {"s3.us-east-1.amazonaws.com", Partition::Aws, "us-east-1"},
    {"s3.eu-central-1.amazonaws.com", Partition::Aws, "eu-central-1"},
    {"s3-eu-west-1.amazonaws.com", Partition::Aws, "eu-west-1"},
    {"s3.dualstack.eu-west-1.amazonaws.com", Partition::Aws, "eu-west-1"},
    {"http://s3.eu-west-1.amazonaws.com", Partition::Aws, "eu-west-1"},
    {"s3.cn-north-1.amazonaws.com.cn", Partition::AwsChina, "cn-north-1"},
    {"s3.cn-northwest-1.amazonaws.com.cn", Partition::AwsChina, "cn-northwest-1"},
    {"s3.dualstack.cn-north-1.amazonaws.com.cn", Partition::AwsChina, "cn-north-1"},

    {"s3.wasabisys.com", Partition::Other, ""},
    {"s3.us-east-2.wasabisys.com", Partition::Other, "us-east-2"},
    {"s3.eu-central-1.wasabisys.com", Partition::Other, "eu-central-1"},
    {"s3.nl-1.wasabisys.com", Partition::Other, "eu-central-1"},
    {"s3.de-1.wasabisys.com", Partition::Other, "eu-central-2"},
    {"s3.uk-1.wasabisys.com", Partition::Other, "eu-west-1"},
    {"s3.fr-1.wasabisys.com", Partition::Other, "eu-west-2"},
    {"s3.uk-2.wasabisys.com", Partition::Other, "eu-west-3"},
    {"s3.it-1.wasabisys.com", Partition::Other, "eu-south-1"},

    // Another server under the service's name.
    {"https://s3.eu-west-1.amazonaws.com:8443", Partition::Other, "eu-west-1"},
    {"https://s3.eu-west-1.amazonaws.com/proxy", Partition::Other, "eu-west-1"},
    // Unknown hosts.
    {"store.example.test", Partition::Other, ""},
    {"s3.eu-west-1.amazonaws.com.evil.test", Partition::Other, ""},
    {"s3.eu-west-1.notamazonaws.com", Partition::Other, ""},
    {"xs3.eu-west-1.amazonaws.com", Partition::Other, ""},
    {"s3.a.b.amazonaws.com", Partition::Other, ""},
    {"amazonaws.com", Partition::Other, ""},
    {"s3.amazonaws.com.cn", Partition::Other, ""},
    {"127.0.0.1", Partition::Other, ""},
};

TEST(S3Endpoint, OwnerAndRegionAreDerivedFromTheHost) {
  for (const auto& [text, partition, region] : kHosts) {
    const auto endpoint = endpointOf(text);
    EXPECT_EQ(endpoint.partition, partition) << text;
    EXPECT_EQ(endpoint.region, region) << text;
  }
}

TEST(S3Addressing, RegionNamesAreHostLabels) {
  for (const char* good : {"a", "us-east-1", "eu-central-1", "default", "0"}) {
    EXPECT_TRUE(S3::isRegionName(good)) << good;
  }
  EXPECT_TRUE(S3::isRegionName(std::string(63, 'a')));
  for (const char* bad : {"", "US", "us east", "us_east", "us.east", "a/b", "a\n", "\xC3\xA9"}) {
    EXPECT_FALSE(S3::isRegionName(bad)) << bad;
  }
  EXPECT_FALSE(S3::isRegionName(std::string(64, 'a')));
  EXPECT_FALSE(S3::isRegionName(std::string("a\0", 2)));
}

TEST(S3Addressing, NumbersThatAreNoLocationHaveNoRegion) {
  for (int code : {-1, 17, 99, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(S3::isLocation(static_cast<Location>(code))) << code;
    EXPECT_EQ(S3::regionOf(static_cast<Location>(code)), "") << code;
  }
  for (int code = 0; code <= 16; ++code) EXPECT_TRUE(S3::isLocation(static_cast<Location>(code)));
}

TEST(S3Addressing, LocationsWithoutAConstraintHaveNoRegion) {
  EXPECT_EQ(S3::regionOf(Location::UsEast1), "");
  EXPECT_EQ(S3::regionOf(Location::Customized), "");
}

// The address to which a request to `current` is redirected, or "refused".
std::string redirected(const std::string& endpoint, const std::string& current,
                       const std::string& location) {
  const auto target =
      S3::redirectedUri(endpointOf(endpoint), URI::parse(current).value(), location);
  return target ? target->toString() : "refused";
}

constexpr char kAws[] = "https://s3.amazonaws.com";
constexpr char kAwsBucket[] = "https://s3.amazonaws.com/bucket";

TEST(S3Redirect, StaysWithTheOwnerOfTheEndpoint) {
  for (const char* target : {"https://bucket.s3.eu-west-1.amazonaws.com/?rk=a%2fb",
                             "https://s3.eu-west-1.amazonaws.com/bucket", kAwsBucket}) {
    EXPECT_EQ(redirected(kAws, kAwsBucket, target), target);
  }
  for (const char* target :
       {"https://evil.test/bucket", "https://amazonaws.com.evil.test/", "https://amazonaws.com/",
        "https://notamazonaws.com/", "https://s3.cn-north-1.amazonaws.com.cn/bucket",
        "https://127.0.0.1/bucket"}) {
    EXPECT_EQ(redirected(kAws, kAwsBucket, target), "refused") << target;
  }
}

TEST(S3Redirect, ChinaIsASeparatePartition) {
  constexpr char kChina[] = "https://s3.cn-north-1.amazonaws.com.cn";
  EXPECT_EQ(redirected(kChina, kChina, "https://s3.cn-northwest-1.amazonaws.com.cn/b"),
            "https://s3.cn-northwest-1.amazonaws.com.cn/b");
  EXPECT_EQ(redirected(kChina, kChina, "https://s3.eu-west-1.amazonaws.com/b"), "refused");
}

TEST(S3Redirect, StaysUnderTheParentDomainOfAnotherEndpoint) {
  constexpr char kStore[] = "https://s3.example.test";
  EXPECT_EQ(redirected(kStore, kStore, "https://s3.example.test/b"), "https://s3.example.test/b");
  EXPECT_EQ(redirected(kStore, kStore, "https://eu.example.test/b"), "https://eu.example.test/b");
  EXPECT_EQ(redirected(kStore, kStore, "https://a.b.example.test/"), "https://a.b.example.test/");
  EXPECT_EQ(redirected(kStore, kStore, "https://example.test/b"), "refused");
  EXPECT_EQ(redirected(kStore, kStore, "https://badexample.test/b"), "refused");
}

TEST(S3Redirect, TopLevelDomainsBareNamesAndAddressesCoverOnlyThemselves) {
  EXPECT_EQ(redirected("example.test", "https://example.test/", "https://other.test/"), "refused");
  EXPECT_EQ(redirected("localhost", "https://localhost/", "https://x.localhost/"), "refused");
  EXPECT_EQ(redirected("localhost", "https://localhost/", "https://localhost/b"),
            "https://localhost/b");
  EXPECT_EQ(redirected("10.0.0.1", "https://10.0.0.1/", "https://11.0.0.1/"), "refused");
  EXPECT_EQ(redirected("[::1]", "https://[::1]/", "https://[::2]/"), "refused");
  EXPECT_EQ(redirected("[::1]", "https://[::1]/", "https://[::1]/b"), "https://[::1]/b");
}

TEST(S3Redirect, NeverLeavesHttps) {
  EXPECT_EQ(redirected(kAws, kAwsBucket, "http://bucket.s3.amazonaws.com/"),
            "https://bucket.s3.amazonaws.com/");
  EXPECT_EQ(redirected(kAws, kAwsBucket, "http://bucket.s3.amazonaws.com:80/"),
            "https://bucket.s3.amazonaws.com/");
}

TEST(S3Redirect, MayLeadFromHttpToHttps) {
  constexpr char kStore[] = "http://s3.example.test";
  EXPECT_EQ(redirected(kStore, kStore, "https://s3.example.test/b"), "https://s3.example.test/b");
  EXPECT_EQ(redirected(kStore, kStore, "http://eu.example.test/b"), "http://eu.example.test/b");
}

TEST(S3Redirect, LocationMayLeaveOutWhatStaysTheSame) {
  constexpr char kStore[] = "https://s3.example.test:9000";
  const std::string current = "https://s3.example.test:9000/old?a=1";
  EXPECT_EQ(redirected(kStore, current, "/new?rk=1"), "https://s3.example.test:9000/new?rk=1");
  EXPECT_EQ(redirected(kStore, current, "//eu.example.test/new"), "https://eu.example.test/new");
  EXPECT_EQ(redirected(kStore, current, "//evil.test/new"), "refused");
  EXPECT_EQ(redirected(kStore, current, "?rk=1"), "https://s3.example.test:9000/old?rk=1");
  EXPECT_EQ(redirected(kStore, current, "new"), "https://s3.example.test:9000/new");
}

TEST(S3Redirect, PathAndQueryAreTakenAsReceived) {
  EXPECT_EQ(redirected(kAws, kAwsBucket, "https://b.s3.amazonaws.com/a/../c%2fd?rk=x%2Fy&q=+"),
            "https://b.s3.amazonaws.com/a/../c%2fd?rk=x%2Fy&q=+");
}

TEST(S3Redirect, LocationThatIsNoAddressIsRefused) {
  for (const char* location :
       {"", "ftp://s3.amazonaws.com/", "mailto:a@b", "s3.amazonaws.com:443/b",
        "https://user@s3.amazonaws.com/", "https:///x", "/a b", "/a#b"}) {
    EXPECT_EQ(redirected(kAws, kAwsBucket, location), "refused") << location;
  }
}

}  // namespace
