// HTTP proxies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Http/CurlTransport.h"
#include "support/loopback_server.h"
#include "support/test_authority.h"

namespace {

using CloudStorage::Http::CurlTransport;
using CloudStorage::Http::Method;
using CloudStorage::Http::Request;
using CloudStorage::Http::Response;
using CloudStorage::Http::TransportFailure;
using CloudStorage::Http::TrustAnchors;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using TestSupport::alwaysSend;
using TestSupport::httpResponse;
using TestSupport::LoopbackServer;
using Kind = TransportFailure::Kind;

// Base64 of "us:er:pass word"; the user name contains a colon.
const std::string kBasicCredentials = "Proxy-Authorization: Basic dXM6ZXI6cGFzcyB3b3Jk\r\n";
const std::string kBasicChallenge =
    httpResponse("407 Who are you", "no", "Proxy-Authenticate: Basic realm=\"test\"\r\n");

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CurlTransportProxy : public testing::Test {
 protected:
  /// Options for `proxy`.
  CurlTransport::Options through(const LoopbackServer& proxy, std::string username = "",
                                 std::string password = "") const {
    CurlTransport::Options options;
    options.proxy = {"127.0.0.1", proxy.port(), std::move(username), std::move(password)};
    options.trustAnchors =
        std::make_shared<TrustAnchors>(TrustAnchors::Sources{authority_.certificateFile(), ""});
    return options;
  }

  /// A proxy that opens tunnels to `service_`, with `requiresCredentials` only for clients that
  /// send them.
  LoopbackServer::Script tunnels(bool requiresCredentials) const {
    return [this, requiresCredentials](LoopbackServer::Connection& connection) {
      while (const auto request = connection.readRequest()) {
        if (requiresCredentials && !contains(*request, kBasicCredentials)) {
          connection.send(kBasicChallenge);
          continue;
        }
        connection.send("HTTP/1.1 200 Connected\r\nX-Proxy: 1\r\n\r\n");
        connection.tunnelTo(service_.port());
        return;
      }
    };
  }

  Request secretRequest() const {
    Request request = service_.request(Method::Get, "/a");
    request.headers = {{"authorization", "Bearer token"}};
    return request;
  }

  TestSupport::TestAuthority authority_;
  LoopbackServer service_{alwaysSend(httpResponse("200 OK", "from the service")),
                          authority_.serverContext("IP:127.0.0.1")};
};

TEST_F(CurlTransportProxy, TunnelHidesTheRequestFromTheProxy) {
  LoopbackServer proxy(tunnels(false));
  const Response response = CurlTransport(through(proxy)).send(secretRequest());
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "from the service");
  EXPECT_EQ(response.headers.count("x-proxy"), 0U);
  ASSERT_EQ(proxy.requests().size(), 1U);
  const std::string target = "127.0.0.1:" + std::to_string(service_.port());
  EXPECT_THAT(proxy.requests().front(), StartsWith("CONNECT " + target + " HTTP/1.1\r\n"));
  EXPECT_THAT(proxy.requests().front(), Not(HasSubstr("uthorization")));
  ASSERT_EQ(service_.requests().size(), 1U);
  EXPECT_THAT(service_.requests().front(), HasSubstr("authorization: Bearer token\r\n"));
}

TEST_F(CurlTransportProxy, TunnelIsReused) {
  LoopbackServer proxy(tunnels(false));
  CurlTransport transport(through(proxy));
  for (int i = 0; i < 10; ++i) ASSERT_EQ(transport.send(secretRequest()).status, 200);
  EXPECT_EQ(proxy.connectionCount(), 1U);
  EXPECT_EQ(proxy.requests().size(), 1U);
}

TEST_F(CurlTransportProxy, CredentialsAreSentToAProxyThatRequiresThem) {
  LoopbackServer proxy(tunnels(true));
  const Response response =
      CurlTransport(through(proxy, "us:er", "pass word")).send(secretRequest());
  EXPECT_EQ(response.body, "from the service");
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_THAT(requests[0], Not(HasSubstr("uthorization")));
  EXPECT_THAT(requests[1], HasSubstr(kBasicCredentials));
  EXPECT_THAT(requests[1], Not(HasSubstr("Bearer")));
  EXPECT_THAT(service_.requests().front(), Not(HasSubstr("Proxy-Authorization")));
}

TEST_F(CurlTransportProxy, WrongCredentialsMakeTheServiceUnreachableAndAreNotReported) {
  LoopbackServer proxy(tunnels(true));
  const Response response =
      CurlTransport(through(proxy, "somebody", "hidden")).send(secretRequest());
  EXPECT_EQ(response.status, 0);
  ASSERT_TRUE(response.failure);
  EXPECT_EQ(response.failure->kind, Kind::Unreachable);
  EXPECT_FALSE(response.failure->requestMayHaveRun);
  EXPECT_THAT(response.failure->message, HasSubstr("407"));
  EXPECT_THAT(response.failure->message, Not(HasSubstr("somebody")));
  EXPECT_THAT(response.failure->message, Not(HasSubstr("hidden")));
}

TEST_F(CurlTransportProxy, ErrorOfARefusedTunnelHasItsStatus) {
  const std::vector<std::string> refusals = {"403 Forbidden", "502 Bad Gateway", "407 Who are you"};
  for (const std::string& status : refusals) {
    LoopbackServer proxy(alwaysSend(httpResponse(status, "<html>no</html>", "X-A: 1\r\n")));
    const Response response = CurlTransport(through(proxy)).send(secretRequest());
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.body, "");
    EXPECT_TRUE(response.headers.empty());
    ASSERT_TRUE(response.failure);
    EXPECT_EQ(response.failure->kind, Kind::Unreachable);
    EXPECT_FALSE(response.failure->requestMayHaveRun);
    EXPECT_THAT(response.failure->name, StartsWith("CURLE_"));
    EXPECT_THAT(response.failure->message, HasSubstr(status.substr(0, 3)));
  }
  EXPECT_EQ(service_.connectionCount(), 0U);
}

TEST_F(CurlTransportProxy, ProxyThatClosesTheConnectionCannotHaveRunTheRequest) {
  LoopbackServer proxy([](LoopbackServer::Connection& connection) { connection.readRequest(); });
  const Response response = CurlTransport(through(proxy)).send(secretRequest());
  ASSERT_TRUE(response.failure);
  EXPECT_FALSE(response.failure->requestMayHaveRun);
}

TEST_F(CurlTransportProxy, PlainRequestsAreSentToTheProxyUnchanged) {
  LoopbackServer proxy(alwaysSend(httpResponse("200 OK", "from the proxy")));
  Request request = TestSupport::requestTo(Method::Put, "http://service.invalid/a/../b?c=d");
  request.body = "body";
  EXPECT_EQ(CurlTransport(through(proxy)).send(request).body, "from the proxy");
  ASSERT_EQ(proxy.requests().size(), 1U);
  EXPECT_THAT(proxy.requests().front(),
              StartsWith("PUT http://service.invalid/a/../b?c=d HTTP/1.1\r\n"));
  EXPECT_THAT(proxy.requests().front(), HasSubstr("Host: service.invalid\r\n"));
}

TEST_F(CurlTransportProxy, PlainRequestIsRetriedCompletelyWithCredentials) {
  LoopbackServer proxy([](LoopbackServer::Connection& connection) {
    while (const auto request = connection.readRequest()) {
      connection.send(contains(*request, kBasicCredentials) ? httpResponse("200 OK", "welcome")
                                                            : kBasicChallenge);
    }
  });
  Request request = TestSupport::requestTo(Method::Put, "http://service.invalid/");
  request.body = "the body";
  const Response response = CurlTransport(through(proxy, "us:er", "pass word")).send(request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "welcome");
  EXPECT_EQ(response.headers.count("proxy-authenticate"), 0U);
  EXPECT_THAT(proxy.requests().back(), testing::EndsWith("\r\n\r\nthe body"));
}

TEST_F(CurlTransportProxy, RefusalOfAPlainRequestIsAResponse) {
  LoopbackServer proxy(alwaysSend(kBasicChallenge));
  const Response response =
      CurlTransport(through(proxy))
          .send(TestSupport::requestTo(Method::Get, "http://service.invalid/"));
  EXPECT_FALSE(response.failure);
  EXPECT_EQ(response.status, 407);
}

TEST_F(CurlTransportProxy, UnreachableProxyCannotHaveRunTheRequest) {
  const TestSupport::RefusingPort port;
  CurlTransport::Options options;
  options.proxy = {"127.0.0.1", port.number(), "somebody", "hidden"};
  const Response response = CurlTransport(options).send(secretRequest());
  ASSERT_TRUE(response.failure);
  EXPECT_EQ(response.failure->kind, Kind::Unreachable);
  EXPECT_EQ(response.failure->name, "CURLE_COULDNT_CONNECT");
  EXPECT_FALSE(response.failure->requestMayHaveRun);
  EXPECT_THAT(response.failure->message, Not(HasSubstr("hidden")));
}

TEST_F(CurlTransportProxy, CredentialsInsideTheProxysAddressAreNotReported) {
  const std::vector<std::string> addresses = {
      "http://somebody:hidden@no host",
      "http://somebody:hidden@" + std::string(64, 'a') + ".invalid",
      "http://somebody:hidden@[::", "unknown://somebody:hidden@127.0.0.1:1"};
  for (const std::string& address : addresses) {
    CurlTransport::Options options;
    options.proxy.host = address;
    const Response response = CurlTransport(options).send(secretRequest());
    ASSERT_TRUE(response.failure);
    EXPECT_FALSE(response.failure->requestMayHaveRun);
    EXPECT_NE(response.failure->message, "");
    EXPECT_THAT(response.failure->message, Not(HasSubstr("hidden")));
  }
}

TEST_F(CurlTransportProxy, ExceptionsOfTheEnvironmentAreIgnored) {
  LoopbackServer proxy(tunnels(false));
  ::setenv("no_proxy", "*", 1);
  const Response response = CurlTransport(through(proxy)).send(secretRequest());
  ::unsetenv("no_proxy");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(proxy.connectionCount(), 1U);
}

}  // namespace
