#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/amazon_drive_fixture.h"
#include "support/expectations.h"

namespace {

namespace Http = CloudStorage::Http;
namespace Model = CloudStorage::Client::AmazonDrive::Model;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::SizeIs;
using TestSupport::expectInvalidRequest;
using TestSupport::expectMalformedResponse;
using TestSupport::failedResponse;
using TestSupport::kMetadataEndpoint;
using TestSupport::response;
using Kind = Http::TransportFailure::Kind;

constexpr char kEndpoint[] = "GET https://drive.amazonaws.com/drive/v1/account/endpoint";
constexpr char kNodes[] = "POST https://cdws.us-east-1.amazonaws.com/drive/v1/nodes";
constexpr char kNode[] = R"({"id":"n1","name":"New","kind":"FOLDER","parents":["root"]})";

Model::FileRequest newFolder(const std::string& name) {
  Model::FileRequest request;
  request.endpoint = kMetadataEndpoint;
  request.name = name;
  request.kind = "FOLDER";
  request.parent = "root";
  return request;
}

class AmazonDriveClientTest : public ::testing::Test, protected TestSupport::AmazonDriveFixture {
 protected:
  auto endpointFrom(const std::string& body) {
    enqueue(response(200, body));
    return makeClient()->getEndpoint({});
  }
  auto profileFrom(const std::string& body) {
    enqueue(response(200, body));
    return makeClient()->getProfile({});
  }
  auto create(const Model::FileRequest& request = newFolder("New")) {
    return makeClient()->folderCreate(request);
  }

  // The body of `request` as it is sent.
  std::string bodyOf(const Model::FileRequest& request) {
    enqueue(response(201, kNode));
    EXPECT_TRUE(create(request).isSuccess());
    return bodies().back();
  }
};

TEST_F(AmazonDriveClientTest, QueriesSendExactlyThis) {
  EXPECT_TRUE(endpointFrom(
                  R"({"contentUrl":"https://c.amazon.com/","metadataUrl":"https://m.amazon.com/"})")
                  .isSuccess());
  EXPECT_TRUE(profileFrom("{}").isSuccess());
  EXPECT_THAT(lines(), ElementsAre(kEndpoint, "GET https://api.amazon.com/user/profile"));
  EXPECT_THAT(bodies(), ElementsAre("", ""));
  for (const auto& request : requests()) {
    EXPECT_THAT(request.headers, ElementsAre(Pair("accept", "application/json"),
                                             Pair("authorization", "Bearer token-1")));
  }
}

TEST_F(AmazonDriveClientTest, EndpointsAreKeptAsReceived) {
  const auto outcome = endpointFrom(
      R"({"contentUrl":"HTTPS://Content-NA.Drive.Amazonaws.com:443/cdproxy",)"
      R"("customerExists":false,)"
      R"("metadataUrl":"https:\/\/cdws.us-east-1.amazonaws.com\/drive\/v1\/","region":"NA"})");
  ASSERT_TRUE(outcome.isSuccess());
  EXPECT_EQ(outcome.getResult().contentUrl, "HTTPS://Content-NA.Drive.Amazonaws.com:443/cdproxy");
  EXPECT_EQ(outcome.getResult().metadataUrl, "https://cdws.us-east-1.amazonaws.com/drive/v1/");
}

TEST_F(AmazonDriveClientTest, EndpointsMustBeTwoSecureAddresses) {
  for (const std::string bad :
       {R"("")", "null", "7", R"("http://127.0.0.1/")", R"("http://m.amazon.com/")",
        R"("m.amazon.com/")", R"("/drive/v1/")", R"("ftp://m.amazon.com/")", R"("https://")",
        R"("https://user@m.amazon.com/")", R"("https://m.amazon.com/#x")",
        R"("https://m.amazon.com/a b")", R"("https://m.amazon.com/\n")"}) {
    for (const std::string& body :
         {R"({"contentUrl":"https://c.amazon.com/","metadataUrl":)" + bad + "}",
          R"({"metadataUrl":"https://m.amazon.com/","contentUrl":)" + bad + "}"}) {
      const auto outcome = endpointFrom(body);
      SCOPED_TRACE(body);
      expectMalformedResponse(outcome);
    }
  }
}

constexpr const char* kForeignAddresses[] = {
    "https://example.test/",
    "https://amazonaws.com/",
    "https://notamazonaws.com/",
    "https://cdws.notamazon.com/",
    "https://cdws.amazonaws.com.example.test/",
    "https://cdws.amazonaws.com.cn/",
    "https://cdws.amazonaws.com./",
    "https://cdws.amazonaws.com:8443/",
    "https://cdws.amazonaws.com:80/",
    "https://127.0.0.1/",
    "https://[::1]/",
    "https://2130706433/",
    "https://example.test/cdws.amazonaws.com",
    "https://example.test?cdws.amazonaws.com",
};

TEST_F(AmazonDriveClientTest, EndpointsMustBeThoseOfTheService) {
  for (const std::string foreign : kForeignAddresses) {
    for (const std::string& body :
         {R"({"contentUrl":"https://c.amazon.com/","metadataUrl":")" + foreign + "\"}",
          R"({"metadataUrl":"https://m.amazon.com/","contentUrl":")" + foreign + "\"}"}) {
      SCOPED_TRACE(body);
      expectMalformedResponse(endpointFrom(body));
    }
  }
}

TEST_F(AmazonDriveClientTest, EveryDomainOfTheServiceIsAccepted) {
  for (const char* host :
       {"cdws.us-east-1.amazonaws.com", "a.amazon.com", "CDWS.AmazonCloudDrive.com:443"}) {
    const std::string address = "https://" + std::string(host) + "/drive/v1/";
    EXPECT_TRUE(
        endpointFrom(R"({"contentUrl":")" + address + R"(","metadataUrl":")" + address + "\"}")
            .isSuccess())
        << host;
    auto request = newFolder("New");
    request.endpoint = address;
    bodyOf(request);
  }
}

TEST_F(AmazonDriveClientTest, TokenIsSentToHostsOfTheServiceOnly) {
  for (const std::string foreign : kForeignAddresses) {
    SCOPED_TRACE(foreign);
    auto creation = newFolder("New");
    creation.endpoint = foreign;
    Model::ListFileResourceRequest query;
    query.endpoint = foreign;
    expectInvalidRequest(create(creation));
    expectInvalidRequest(makeClient()->listFileResource(query));
  }
  EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(AmazonDriveClientTest, ResponseWithoutEndpointsIsALocalFailure) {
  for (const char* body :
       {"", "{}", "[]", "null", "<html></html>", R"({"contentUrl":"https://c.amazon.com/"})",
        R"({"metadataUrl":"https://m.amazon.com/"})",
        R"({"data":{"contentUrl":"https://c.amazon.com/","metadataUrl":"https://m.amazon.com/"}})",
        R"({"contentUrl":"https://c.amazon.com/","metadataUrl":"https://m.amazon.com/\u0000"})",
        R"({"contentUrl":"https://c.amazon.com/","metadataUrl":"https://m.amazon.com/")"}) {
    const auto outcome = endpointFrom(body);
    SCOPED_TRACE(body);
    expectMalformedResponse(outcome);
  }
}

TEST_F(AmazonDriveClientTest, ReadsTheProfile) {
  const auto outcome = profileFrom(
      R"({"user_id":"amzn1.account.7","email":"ann@example.test","name":"Ann \u00c9xample"})");
  ASSERT_TRUE(outcome.isSuccess());
  EXPECT_EQ(outcome.getResult().name, "Ann \xC3\x89xample");
  EXPECT_EQ(outcome.getResult().email, "ann@example.test");
}

TEST_F(AmazonDriveClientTest, MissingMembersOfTheProfileAreEmpty) {
  for (const char* body : {"{}", R"({"name":null,"email":7})", R"({"user_id":"x"})"}) {
    const auto outcome = profileFrom(body);
    ASSERT_TRUE(outcome.isSuccess()) << body;
    EXPECT_EQ(outcome.getResult().name, "") << body;
    EXPECT_EQ(outcome.getResult().email, "") << body;
  }
}

TEST_F(AmazonDriveClientTest, ProfileThatIsNoJsonObjectIsALocalFailure) {
  for (const char* body : {"", "[]", R"("Ann")", "<html></html>", R"({"name":"Ann")"}) {
    const auto outcome = profileFrom(body);
    SCOPED_TRACE(body);
    expectMalformedResponse(outcome);
  }
}

TEST_F(AmazonDriveClientTest, ProfileErrorsAreThoseOfOAuth2) {
  enqueue(response(400, R"({"error":"invalid_token","error_description":"It has expired"})"));
  const auto error = makeClient()->getProfile({}).getError();
  EXPECT_EQ(error.exceptionName, "invalid_token");
  EXPECT_EQ(error.message, "It has expired");
  EXPECT_EQ(error.httpResponseCode, 400);
}

TEST_F(AmazonDriveClientTest, EndpointsAreEmptyUntilTheyAreSet) {
  const auto client = makeClient();
  EXPECT_EQ(client->endpoints().content, "");
  EXPECT_EQ(client->endpoints().metadata, "");
  client->setEndpoints({"https://c.amazon.com/", "https://m.amazon.com/"});
  EXPECT_EQ(client->endpoints().content, "https://c.amazon.com/");
  EXPECT_EQ(client->endpoints().metadata, "https://m.amazon.com/");
  EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(AmazonDriveClientTest, EndpointsAreReadAndSetAsAPair) {
  const auto client = makeClient();
  client->setEndpoints({std::string(100, 'a'), std::string(100, 'a')});
  std::thread writer([&client] {
    for (const char c : std::string("bcdefghijklmnopqrstuvwxyz")) {
      client->setEndpoints({std::string(100, c), std::string(100, c)});
    }
  });
  for (int i = 0; i < 1000; ++i) {
    const auto endpoints = client->endpoints();
    EXPECT_EQ(endpoints.content, endpoints.metadata);
  }
  writer.join();
  EXPECT_EQ(client->endpoints().metadata, std::string(100, 'z'));
}

TEST_F(AmazonDriveClientTest, CreatingSendsExactlyThis) {
  EXPECT_EQ(bodyOf(newFolder("New")), R"({"name":"New","kind":"FOLDER","parents":["root"]})");
  EXPECT_THAT(lines(), ElementsAre(kNodes));
  EXPECT_THAT(requests().at(0).headers, ElementsAre(Pair("accept", "application/json"),
                                                    Pair("authorization", "Bearer token-1"),
                                                    Pair("content-type", "application/json")));
}

TEST_F(AmazonDriveClientTest, OnlyPresentMembersAreSent) {
  Model::FileRequest request;
  request.endpoint = kMetadataEndpoint;
  EXPECT_EQ(bodyOf(request), "{}");
  request.kind = "FILE";
  EXPECT_EQ(bodyOf(request), R"({"kind":"FILE"})");
  request.parent = "p";
  EXPECT_EQ(bodyOf(request), R"({"kind":"FILE","parents":["p"]})");
}

TEST_F(AmazonDriveClientTest, NamesAreWrittenAsJson) {
  EXPECT_EQ(bodyOf(newFolder("say \"hi\"\\\n\xC3\xA9/")),
            "{\"name\":\"say \\\"hi\\\"\\\\\\u000A\xC3\xA9/\",\"kind\":\"FOLDER\","
            "\"parents\":[\"root\"]}");
}

TEST_F(AmazonDriveClientTest, NameThatIsNoUtf8IsNotSent) {
  const auto outcome = create(newFolder("\xC3("));
  expectInvalidRequest(outcome);
  EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(AmazonDriveClientTest, CreatedFolderIsRead) {
  for (const int status : {200, 201}) {
    enqueue(response(status, R"({"id":"n1","name":"New [1]","kind":"FOLDER","parents":["root"],)"
                             R"("status":"AVAILABLE","createdDate":"2015-03-02T10:00:00.123Z"})"));
    const auto outcome = create();
    ASSERT_TRUE(outcome.isSuccess());
    const auto folder = outcome.getResult();
    EXPECT_EQ(folder.id, "n1");
    EXPECT_EQ(folder.name, "New [1]");
    EXPECT_EQ(folder.kind, "FOLDER");
    EXPECT_THAT(folder.parents, ElementsAre("root"));
    EXPECT_FALSE(folder.trashed);
    EXPECT_EQ(folder.createdTime.toString(), "2015-03-02T10:00:00.123000Z");
  }
}

TEST_F(AmazonDriveClientTest, CreationThatNamesNoFolderIsALocalFailure) {
  for (const char* body :
       {"", "{}", "[]", "<html></html>", R"({"name":"New"})", R"({"id":"","name":"New"})",
        R"({"id":null,"name":"New"})", R"({"id":7,"name":"New"})", R"({"data":[{"id":"n1"}]})",
        R"({"id":"n\u0000","name":"N"})", R"({"id":"n1"} x)", R"({"id":"n1")"}) {
    enqueue(response(200, body));
    const auto outcome = create();
    SCOPED_TRACE(body);
    expectMalformedResponse(outcome);
  }
}

TEST_F(AmazonDriveClientTest, OneSlashPrecedesNodes) {
  for (const char* slashes : {"", "/", "//", "/////"}) {
    auto request = newFolder("New");
    request.endpoint = std::string("https://cdws.us-east-1.amazonaws.com/drive/v1") + slashes;
    bodyOf(request);
    EXPECT_EQ(lines().back(), kNodes) << slashes;
    request.endpoint = std::string("HTTPS://CDWS.amazon.com:443") + slashes;
    bodyOf(request);
    EXPECT_EQ(lines().back(), "POST https://cdws.amazon.com/nodes") << slashes;
  }
}

TEST_F(AmazonDriveClientTest, TokenIsSentToSecureAddressesOnly) {
  for (const char* endpoint :
       {"", "http://cdws.example.test/drive/v1/", "http://127.0.0.1/", "cdws.example.test",
        "https://", "https://user:password@cdws.example.test/", "file:///etc/passwd"}) {
    auto creation = newFolder("New");
    creation.endpoint = endpoint;
    Model::ListFileResourceRequest query;
    query.endpoint = endpoint;
    const auto folder = create(creation);
    const auto list = makeClient()->listFileResource(query);
    SCOPED_TRACE(endpoint);
    expectInvalidRequest(folder);
    expectInvalidRequest(list);
    for (const auto& error : {folder.getError(), list.getError()}) {
      EXPECT_EQ(error.message.find("password"), std::string::npos);
    }
  }
  EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(AmazonDriveClientTest, ErrorsAreNamedByTheService) {
  enqueue(response(409, R"({"logref":"c1","message":"Node with the name New already exists",)"
                        R"("code":"NAME_ALREADY_EXISTS","info":{"nodeId":"abc"}})"));
  const auto error = create().getError();
  EXPECT_EQ(error.exceptionName, "NAME_ALREADY_EXISTS");
  EXPECT_THAT(error.message, HasSubstr("already exists"));
  EXPECT_EQ(error.httpResponseCode, 409);
  EXPECT_THAT(lines(), SizeIs(1));
}

TEST_F(AmazonDriveClientTest, CreationIsRetriedOnlyIfItWasNotExecuted) {
  for (const int status : {429, 503}) {
    enqueue(response(status));
    enqueue(response(201, kNode));
    EXPECT_TRUE(create().isSuccess()) << status;
  }
  enqueue(failedResponse(Kind::Unreachable, "CURLE_COULDNT_CONNECT", "refused", false));
  enqueue(response(201, kNode));
  EXPECT_TRUE(create().isSuccess());
  EXPECT_THAT(lines(), SizeIs(6));

  for (const int status : {500, 502, 504}) {
    enqueue(response(status));
    EXPECT_EQ(create().getError().httpResponseCode, status);
  }
  enqueue(failedResponse(Kind::Interrupted, "CURLE_RECV_ERROR", "reset", true));
  EXPECT_EQ(create().getError().exceptionName, "CURLE_RECV_ERROR");
  EXPECT_THAT(lines(), SizeIs(10));
}

TEST_F(AmazonDriveClientTest, QueriesAreRetriedAfterTemporaryFailures) {
  enqueue(response(500));
  enqueue(response(504));
  enqueue(failedResponse(Kind::Interrupted, "CURLE_RECV_ERROR", "reset", true));
  EXPECT_TRUE(profileFrom("{}").isSuccess());
  EXPECT_THAT(lines(), SizeIs(4));
  EXPECT_THAT(delays(), ElementsAre(1000, 2000, 3000));
}

TEST_F(AmazonDriveClientTest, NothingElseIsRetried) {
  for (const int status : {302, 400, 403, 404, 409}) {
    enqueue(response(status, "", {{"location", "https://elsewhere.example.test/"}}));
    EXPECT_EQ(makeClient()->getEndpoint({}).getError().httpResponseCode, status);
  }
  EXPECT_THAT(lines(), SizeIs(5));
}

}  // namespace
