#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "Auth/AWSV4Signer.h"
#include "CloudStorage/Client/S3/S3Client.h"
#include "support/expectations.h"
#include "support/s3_fixture.h"

namespace {

namespace Http = CloudStorage::Http;
using CloudStorage::Client::CoreErrors;
using CloudStorage::Client::Error;
using CloudStorage::Client::S3::Model::Bucket;
using CloudStorage::Client::S3::Model::ListBucketsResult;
using CloudStorage::Util::Outcome;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::SizeIs;
using TestSupport::expectInvalidRequest;
using TestSupport::expectMalformedResponse;
using TestSupport::response;
using TestSupport::s3Error;

constexpr char kEmptyList[] = "<ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>";

auto isBucket(const std::string& name, const std::string& creationDate = {}) {
  return AllOf(Field(&Bucket::name, name), Field(&Bucket::creationDate, creationDate));
}

class S3ClientTest : public ::testing::Test, protected TestSupport::S3Fixture {
 protected:
  Outcome<ListBucketsResult, Error> list(const std::string& endpoint = {},
                                         const std::string& region = {}) {
    return makeClient(endpoint, region)->listBuckets();
  }

  // The outcome of a listing whose response has `body`.
  Outcome<ListBucketsResult, Error> read(const std::string& body,
                                         Http::HeaderValueCollection headers = {}) {
    enqueue(response(200, body, std::move(headers)));
    return list();
  }

  // The name of the only bucket in a listing, where it is written as `name`.
  std::string nameFrom(const std::string& name) {
    const auto outcome = read("<ListAllMyBucketsResult><Buckets><Bucket><Name>" + name +
                              "</Name></Bucket></Buckets></ListAllMyBucketsResult>");
    if (!outcome.isSuccess()) return "failed: " + outcome.getError().message;
    return std::string(outcome.getResult().buckets.at(0).name);
  }
};

using S3ListBuckets = S3ClientTest;

TEST_F(S3ListBuckets, RequestIsExactlyThis) {
  EXPECT_TRUE(read(kEmptyList).isSuccess());
  ASSERT_THAT(requests(), SizeIs(1));
  const auto request = requests()[0];
  EXPECT_EQ(request.method, Http::Method::Get);
  EXPECT_EQ(request.uri.toString(), "https://s3.amazonaws.com/");
  EXPECT_EQ(request.body, "");
  EXPECT_THAT(
      request.headers,
      ElementsAre(
          Pair("authorization",
               "AWS4-HMAC-SHA256 "
               "Credential=AKIDVEMLOTEST0000001/20240229/us-east-1/s3/aws4_request, "
               "SignedHeaders=host;x-amz-content-sha256;x-amz-date, "
               "Signature=5886bbd26b936acaea17863bbe7d18e7e1e85580a039a079d925c4776b5d5eb1"),
          Pair("host", "s3.amazonaws.com"),
          Pair("x-amz-content-sha256",
               "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"),
          Pair("x-amz-date", "20240229T083015Z")));
}

TEST_F(S3ListBuckets, IsSentToTheBasePathAndPortOfTheEndpoint) {
  enqueue(response(200, kEmptyList));
  EXPECT_TRUE(list("http://store.example.test:9000/base/").isSuccess());
  EXPECT_THAT(addresses(), ElementsAre("http://store.example.test:9000/base"));
  EXPECT_EQ(requests()[0].headers.at("host"), "store.example.test:9000");
}

TEST_F(S3ListBuckets, GivesNamesAndDatesInTheServicesOrder) {
  const auto outcome = read(
      R"(<?xml version="1.0" encoding="UTF-8"?>
<ListAllMyBucketsResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/">
  <Owner><ID>8d6f</ID><DisplayName>ops</DisplayName></Owner>
  <Buckets>
    <Bucket><Name>zebra</Name><CreationDate>2021-05-04T09:12:33.000Z</CreationDate></Bucket>
    <Bucket><Name>alpha.old</Name><CreationDate>2013-01-20T17:00:00.000Z</CreationDate></Bucket>
    <Bucket><Name>zebra</Name></Bucket>
  </Buckets>
</ListAllMyBucketsResult>)");
  ASSERT_TRUE(outcome.isSuccess());
  EXPECT_THAT(outcome.getResult().buckets,
              ElementsAre(isBucket("zebra", "2021-05-04T09:12:33.000Z"),
                          isBucket("alpha.old", "2013-01-20T17:00:00.000Z"), isBucket("zebra")));
}

TEST_F(S3ListBuckets, NamespacesAndPrefixesDoNotMatter) {
  for (const char* body :
       {"<ListAllMyBucketsResult><Buckets><Bucket><Name>a</Name></Bucket></Buckets>"
        "</ListAllMyBucketsResult>",
        R"(<s:ListAllMyBucketsResult xmlns:s="urn:other"><s:Buckets><s:Bucket><s:Name>a</s:Name>)"
        "</s:Bucket></s:Buckets></s:ListAllMyBucketsResult>",
        "\xEF\xBB\xBF<ListAllMyBucketsResult><Buckets><Bucket><Name>a</Name></Bucket></Buckets>"
        "</ListAllMyBucketsResult>"}) {
    EXPECT_THAT(read(body).getResult().buckets, ElementsAre(isBucket("a"))) << body;
  }
}

TEST_F(S3ListBuckets, UnknownElementsAreIgnored) {
  const auto outcome = read(
      "<ListAllMyBucketsResult><New><Bucket><Name>no</Name></Bucket></New><Buckets><Other/>"
      "<Bucket><BucketRegion>eu-west-1</BucketRegion><New><Name>no</Name></New><Name>yes</Name>"
      "</Bucket></Buckets><ContinuationToken>t</ContinuationToken></ListAllMyBucketsResult>");
  EXPECT_THAT(outcome.getResult().buckets, ElementsAre(isBucket("yes")));
}

TEST_F(S3ListBuckets, AccountWithoutBucketsIsASuccess) {
  for (const char* body :
       {kEmptyList, "<ListAllMyBucketsResult/>",
        "<ListAllMyBucketsResult><Buckets></Buckets></ListAllMyBucketsResult>"}) {
    const auto outcome = read(body);
    EXPECT_TRUE(outcome.isSuccess()) << body;
    EXPECT_THAT(outcome.getResult().buckets, IsEmpty());
  }
}

TEST_F(S3ListBuckets, NamesAreDecodedAndNotTrimmed) {
  EXPECT_EQ(nameFrom("a&amp;b&lt;c&gt;&quot;&apos;"), "a&b<c>\"'");
  EXPECT_EQ(nameFrom("&#x1b;&#233;"), "\x1b\xC3\xA9");
  EXPECT_EQ(nameFrom("<![CDATA[a<b]]>"), "a<b");
  EXPECT_EQ(nameFrom("  two  spaces "), "  two  spaces ");
  EXPECT_EQ(nameFrom("\xE6\x97\xA5\xE6\x9C\xAC"), "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST_F(S3ListBuckets, ResponseThatIsNoListIsALocalFailure) {
  for (const char* body :
       {"", " \n", "no markup", "<html><body>Welcome to our network</body></html>",
        "<!DOCTYPE html><html><body></body></html>",
        R"(<!DOCTYPE r [<!ENTITY e "x">]><ListAllMyBucketsResult/>)",
        "<ListAllMyBucketsResult><Buckets><Bucket><Name>cut</Name></Bucket><Bucket><Na",
        "<ListBucketResult/>", "<Error/>", "<Error><Message>of no code</Message></Error>",
        R"({"buckets":[]})"}) {
    const auto outcome = read(body, {{"content-type", "text/html"}});
    SCOPED_TRACE(body);
    expectMalformedResponse(outcome);
  }
  EXPECT_THAT(delays(), IsEmpty());
}

TEST_F(S3ListBuckets, ErrorUnderAStatusOfSuccessIsAFailure) {
  const auto outcome = read(s3Error("InternalError"));
  ASSERT_FALSE(outcome.isSuccess());
  EXPECT_EQ(outcome.getError().exceptionName, "InternalError");
  EXPECT_EQ(outcome.getError().message, "about InternalError");
  EXPECT_NE(static_cast<int>(outcome.getError().errorType), 0);
}

TEST_F(S3ListBuckets, FailureIsNamedByTheService) {
  enqueue(response(403, s3Error("AccessDenied"), {{"x-amz-request-id", "7"}}));
  const auto outcome = list();
  ASSERT_FALSE(outcome.isSuccess());
  EXPECT_EQ(outcome.getError().errorType, CoreErrors::AccessDenied);
  EXPECT_EQ(outcome.getError().exceptionName, "AccessDenied");
  EXPECT_EQ(outcome.getError().httpResponseCode, 403);
  EXPECT_THAT(outcome.getError().responseHeaders, ElementsAre(Pair("x-amz-request-id", "7")));
}

TEST_F(S3ListBuckets, EachAttemptIsSignedWithTheTimeOfItsSending) {
  for (int i = 0; i < 4; ++i) enqueue(response(503, s3Error("SlowDown")));
  EXPECT_EQ(list().getError().errorType, CoreErrors::Throttled);
  EXPECT_THAT(delays(), ElementsAre(1000, 2000, 3000));
  EXPECT_THAT(times(), ElementsAre("20240229T083015Z", "20240229T083016Z", "20240229T083018Z",
                                   "20240229T083021Z"));
}

using S3Endpoints = S3ClientTest;

TEST_F(S3Endpoints, UnusableEndpointFailsTheFirstRequestAndSendsNothing) {
  for (const char* endpoint : {"ftp://store.test", "store test", "https://user:secret@store.test",
                               "https://store.test?a=1", "https://"}) {
    const auto outcome = list(endpoint);
    expectInvalidRequest(outcome);
    EXPECT_EQ(outcome.getError().message.find("secret"), std::string::npos);
  }
  EXPECT_THAT(requests(), IsEmpty());
  EXPECT_THAT(strategy->calls(), IsEmpty());
}

TEST_F(S3Endpoints, RegionIsThatOfTheSessionOrTheHostOrTheCredential) {
  for (int i = 0; i < 5; ++i) enqueue(response(200, kEmptyList));
  list("s3.eu-west-1.amazonaws.com", "given-1");
  list("s3.eu-west-1.amazonaws.com");
  list("s3.nl-1.wasabisys.com");
  list("store.example.test");
  list();
  EXPECT_THAT(regions(),
              ElementsAre("given-1", "eu-west-1", "eu-central-1", "us-east-1", "us-east-1"));
}

TEST_F(S3Endpoints, ConstructorDoesNotConnect) {
  const CloudStorage::Client::S3::S3Client client("no endpoint", "", nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, {});
  EXPECT_FALSE(client.listBuckets().isSuccess());
}

std::string wrongRegion(const std::string& expected) {
  return s3Error("AuthorizationHeaderMalformed", "<Region>" + expected + "</Region>");
}

using S3RegionRecovery = S3ClientTest;

TEST_F(S3RegionRecovery, SignsAgainAtOnceAndStoresTheRegion) {
  enqueue(response(400, wrongRegion("eu-central-1")));
  enqueue(response(200, kEmptyList));
  enqueue(response(200, kEmptyList));
  const auto client = makeClient("https://store.example.test");
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_THAT(regions(), ElementsAre("us-east-1", "eu-central-1", "eu-central-1"));
  EXPECT_THAT(addresses(), ::testing::Each("https://store.example.test/"));
  EXPECT_THAT(delays(), IsEmpty());
  EXPECT_THAT(strategy->calls(), IsEmpty());
}

TEST_F(S3RegionRecovery, HappensOnceACall) {
  enqueue(response(400, wrongRegion("eu-central-1")));
  enqueue(response(400, wrongRegion("eu-west-1")));
  const auto outcome = list();
  ASSERT_FALSE(outcome.isSuccess());
  EXPECT_EQ(outcome.getError().errorType, CoreErrors::WrongRegion);
  EXPECT_THAT(regions(), ElementsAre("us-east-1", "eu-central-1"));
  EXPECT_THAT(strategy->calls(), ElementsAre(Pair(400, 0)));
}

TEST_F(S3RegionRecovery, HappensOnceACallOverAllAttempts) {
  enqueue(response(400, wrongRegion("eu-central-1")));
  enqueue(response(503));
  enqueue(response(400, wrongRegion("us-east-1")));
  EXPECT_FALSE(list().isSuccess());
  EXPECT_THAT(regions(), ElementsAre("us-east-1", "eu-central-1", "eu-central-1"));
}

TEST_F(S3RegionRecovery, StoresTheRegionOfALaterRecovery) {
  enqueue(response(400, wrongRegion("eu-central-1")));
  enqueue(response(200, kEmptyList));
  enqueue(response(400, wrongRegion("eu-west-1")));
  enqueue(response(200, kEmptyList));
  const auto client = makeClient("");
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_THAT(regions(), ElementsAre("us-east-1", "eu-central-1", "eu-central-1", "eu-west-1"));
}

TEST_F(S3RegionRecovery, RefusesWhatIsNoOtherRegion) {
  for (const char* region :
       {"", "us-east-1", "EU", "eu_west", "a/b", "evil.test", "eu\nwest", " eu-west-1"}) {
    enqueue(response(400, wrongRegion(region)));
    EXPECT_FALSE(list().isSuccess()) << region;
  }
  EXPECT_THAT(requests(), SizeIs(8));
  EXPECT_THAT(regions(), ::testing::Each("us-east-1"));
}

TEST_F(S3RegionRecovery, RequiresStatusCodeAndRegion) {
  const Http::HeaderValueCollection region = {{"x-amz-bucket-region", "eu-west-1"}};
  enqueue(response(301, s3Error("PermanentRedirect", "<Region>eu-west-1</Region>"), region));
  enqueue(response(400, s3Error("InvalidRequest", "<Region>eu-west-1</Region>"), region));
  enqueue(response(403, wrongRegion("eu-west-1"), region));
  enqueue(response(400, s3Error("AuthorizationHeaderMalformed"), region));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(list().isSuccess());
  EXPECT_THAT(regions(), ElementsAre("us-east-1", "us-east-1", "us-east-1", "us-east-1"));
}

using S3ClockRecovery = S3ClientTest;

TEST_F(S3ClockRecovery, UsesTheServicesTimeAndStoresTheDifference) {
  enqueue(response(
      403, s3Error("RequestTimeTooSkewed", "<ServerTime>2024-03-01T00:00:15.500Z</ServerTime>")));
  enqueue(response(503));
  enqueue(response(200, kEmptyList));
  enqueue(response(200, kEmptyList));
  const auto client = makeClient("");
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_THAT(times(), ElementsAre("20240229T083015Z", "20240301T000015Z", "20240301T000016Z",
                                   "20240301T000016Z"));
  EXPECT_THAT(delays(), ElementsAre(1000)) << "for the 503 alone";
}

TEST_F(S3ClockRecovery, UsesTheDateHeaderIfTheErrorHasNoUsableTime) {
  const Http::HeaderValueCollection date = {{"date", "Thu, 29 Feb 2024 07:00:00 GMT"}};
  enqueue(response(403, s3Error("RequestTimeTooSkewed"), date));
  enqueue(response(200, kEmptyList));
  enqueue(response(403, s3Error("RequestTimeTooSkewed", "<ServerTime>noon</ServerTime>"), date));
  enqueue(response(200, kEmptyList));
  EXPECT_TRUE(list().isSuccess());
  EXPECT_TRUE(list().isSuccess());
  EXPECT_THAT(times(), ElementsAre("20240229T083015Z", "20240229T070000Z", "20240229T083015Z",
                                   "20240229T070000Z"));
}

TEST_F(S3ClockRecovery, HappensOnceACall) {
  for (const char* time : {"2024-02-29T09:00:00Z", "2024-02-29T10:00:00Z"}) {
    enqueue(response(403, s3Error("RequestTimeTooSkewed",
                                  "<ServerTime>" + std::string(time) + "</ServerTime>")));
  }
  EXPECT_EQ(list().getError().errorType, CoreErrors::ClockSkew);
  EXPECT_THAT(times(), ElementsAre("20240229T083015Z", "20240229T090000Z"));
}

TEST_F(S3ClockRecovery, RequiresATimeInTheRangeOfTheClock) {
  enqueue(response(403, s3Error("RequestTimeTooSkewed")));
  enqueue(response(
      403, s3Error("RequestTimeTooSkewed", "<ServerTime>9999-12-31T23:59:59Z</ServerTime>")));
  EXPECT_EQ(list().getError().errorType, CoreErrors::ClockSkew);
  EXPECT_EQ(list().getError().errorType, CoreErrors::ClockSkew);
  EXPECT_THAT(requests(), SizeIs(2));
}

TEST_F(S3ClockRecovery, MayOccurBesideTheRegionsInOneAttempt) {
  enqueue(response(
      403, s3Error("RequestTimeTooSkewed", "<ServerTime>2024-02-29T09:00:00Z</ServerTime>")));
  enqueue(response(400, wrongRegion("eu-west-1")));
  enqueue(response(200, kEmptyList));
  EXPECT_TRUE(list().isSuccess());
  EXPECT_THAT(regions(), ElementsAre("us-east-1", "us-east-1", "eu-west-1"));
  EXPECT_THAT(times(), ElementsAre("20240229T083015Z", "20240229T090000Z", "20240229T090000Z"));
  EXPECT_THAT(strategy->calls(), IsEmpty());
}

using S3RedirectedCall = S3ClientTest;

TEST_F(S3RedirectedCall, IsSignedForTheNewHostAndQuery) {
  enqueue(response(307, s3Error("TemporaryRedirect"),
                   {{"location", "http://s3.eu-west-1.amazonaws.com/?rk=a%2fb&acl"}}));
  enqueue(response(200, kEmptyList));
  EXPECT_TRUE(list().isSuccess());
  EXPECT_THAT(delays(), ElementsAre(1000));

  Http::Request expected;
  expected.uri = Http::URI::parse("https://s3.eu-west-1.amazonaws.com/?rk=a%2fb&acl").value();
  CloudStorage::Auth::AWSV4Signer signer(std::make_shared<CloudStorage::Auth::AWSAuthCredential>(
      "AKIDVEMLOTEST0000001", "vemloTestSecretKey/0123456789+abcdefABCD", "s3", "us-east-1"));
  signer.sign(expected, "us-east-1", now());
  ASSERT_THAT(requests(), SizeIs(2));
  EXPECT_EQ(requests()[1].uri.toString(), expected.uri.toString());
  EXPECT_EQ(requests()[1].headers, expected.headers);
}

TEST_F(S3RedirectedCall, SendsNothingToAForeignHost) {
  for (const char* location :
       {"https://evil.test/", "https://s3.amazonaws.com.evil.test/",
        "https://s3.cn-north-1.amazonaws.com.cn/", "ftp://s3.amazonaws.com/"}) {
    enqueue(response(307, s3Error("TemporaryRedirect"), {{"location", location}}));
    const auto outcome = list();
    ASSERT_FALSE(outcome.isSuccess());
    EXPECT_EQ(outcome.getError().errorType, CoreErrors::Redirected);
  }
  EXPECT_THAT(addresses(), ::testing::Each("https://s3.amazonaws.com/"));
  EXPECT_THAT(addresses(), SizeIs(4));
  EXPECT_THAT(delays(), IsEmpty());
}

TEST_F(S3RedirectedCall, NextCallStartsAtTheEndpoint) {
  enqueue(response(307, "", {{"location", "https://s3.eu-west-1.amazonaws.com/"}}));
  enqueue(response(200, kEmptyList));
  enqueue(response(200, kEmptyList));
  const auto client = makeClient("");
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_TRUE(client->listBuckets().isSuccess());
  EXPECT_THAT(addresses(),
              ElementsAre("https://s3.amazonaws.com/", "https://s3.eu-west-1.amazonaws.com/",
                          "https://s3.amazonaws.com/"));
}

}  // namespace
