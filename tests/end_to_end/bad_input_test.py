"""Invalid addresses, and servers that send invalid responses.

Each must cause a failure with a specific code and one log line; never a crash, a result, an endless
wait or unlimited use of memory.
"""

import socket
import unittest

from support.case import LibraryTest
from support.error_codes import Code
from support.libvemlo import S3Session
from support.sandbox import MADE_UP_SECRET, Account
from support.scripted_server import ScriptedServer, http_response, repeated

MEBIBYTE = 1 << 20
LIST = b"<ListAllMyBucketsResult><Buckets>%s</Buckets></ListAllMyBucketsResult>"
BUCKET = b"<Bucket><Name>%s</Name><CreationDate>2020-01-01T00:00:00.000Z</CreationDate></Bucket>"
ENTITY_BOMB = b"""<?xml version="1.0"?>
<!DOCTYPE bomb [
  <!ENTITY a "aaaaaaaaaaaaaaaa">
  <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
  <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
]>
""" + LIST % (
    BUCKET % b"&c;"
)


def peak_memory():
    """Of this process, in bytes. Not from getrusage(), which includes that of ancestors."""
    with open("/proc/self/status", encoding="ascii") as status:
        line = next(line for line in status if line.startswith("VmHWM:"))
    return int(line.split()[1]) * 1024


class Address(LibraryTest):
    def list(self, endpoint):
        with S3Session(Account(endpoint, "key", MADE_UP_SECRET)) as session:
            return session.list()

    def test_no_url(self):
        addresses = (
            "not a url", "ftp://127.0.0.1/", "http://", "://host", "http://[", "/", "\n",
            "http://127.0.0.1:99999", "http://127.0.0.1:port", "file:///etc/passwd",
        )  # fmt: skip
        for address in addresses:
            with self.subTest(address=address):
                self.assert_failed(self.list(address), Code.LocalFailure, "InvalidRequest")

    def test_credentials_in_the_address_are_not_repeated(self):
        listing = self.list("http://user:confidential@127.0.0.1:1")
        self.assert_failed(listing, Code.LocalFailure)
        self.assertNotIn("confidential", listing.log.text)

    def test_unresolvable_host(self):
        # The label is too long, so the name is refused without a name server.
        listing = self.list(f"http://{'z' * 64}.invalid")
        self.assert_failed(listing, Code.NetworkFailure, "CURLE_COULDNT_RESOLVE_HOST")

    def test_refused_connection(self):
        with socket.create_server(("127.0.0.1", 0)) as taken:
            port = taken.getsockname()[1]
        listing = self.list(f"http://127.0.0.1:{port}")
        self.assert_failed(listing, Code.NetworkFailure, "CURLE_COULDNT_CONNECT")

    def test_tls_expected_of_a_server_without(self):
        with ScriptedServer(http_response(b"")) as server:
            listing = self.list(server.account.endpoint.replace("http:", "https:"))
        self.assert_failed(listing, Code.NetworkFailure, "CURLE_SSL_CONNECT_ERROR")


class ResponseTest(LibraryTest):
    def calls(self, response):
        """The outcomes of a listing and a creation with this response."""
        with ScriptedServer(response) as server, S3Session(server.account) as session:
            return session.list(), session.create("bucket")

    def assert_all_fail(self, response, code, exception=None, status=0):
        for outcome in self.calls(response):
            self.assert_failed(outcome, code, exception, status)


class Response(ResponseTest):
    def assert_malformed(self, body):
        self.assert_all_fail(http_response(body), Code.LocalFailure, "MalformedResponse", 200)

    def test_order_and_names_are_those_of_the_response(self):
        names = (b"zulu", b"Alpha &amp; beta", b"\xc3\xa9t\xc3\xa9", b"mike")
        listing, _ = self.calls(http_response(LIST % b"".join(BUCKET % name for name in names)))
        self.assert_done(listing)
        self.assertEqual(listing.names, ["zulu", "Alpha & beta", "été", "mike"])

    def test_html(self):
        self.assert_malformed(b"<!DOCTYPE html><html><body>Please sign in</body></html>")
        self.assert_malformed(b"<html><body>Please sign in<br></body></html>")

    def test_html_as_an_error(self):
        page = http_response(b"<html><body>Not here</body></html>", "404 Not Found")
        self.assert_all_fail(page, Code.NotFound, "HTTP404", 404)

    def test_truncated_xml(self):
        whole = LIST % (BUCKET % b"bucket")
        for length in (1, 10, len(whole) // 2, len(whole) - 1):
            with self.subTest(length=length):
                self.assert_malformed(whole[:length])

    def test_no_xml(self):
        for body in (b"\0" * 100, b"{}", b"\xff\xfe<\0", b"created", b"  \n"):
            with self.subTest(body=body):
                listing, creation = self.calls(http_response(body))
                self.assert_failed(listing, Code.LocalFailure, "MalformedResponse", 200)
                self.assert_done(creation)  # its response needs no content

    def test_document_type_definition(self):
        self.assert_malformed(ENTITY_BOMB)

    def test_deeply_nested_elements(self):
        self.assert_malformed(b"<a>" * 100_000)

    def test_body_shorter_than_declared(self):
        response = http_response(LIST % b"", declared=1000)
        self.assert_all_fail(response, Code.NetworkFailure, "CURLE_PARTIAL_FILE")

    def test_no_http(self):
        self.assert_all_fail(b"SSH-2.0-Server\r\n", Code.NetworkFailure)

    def test_no_response(self):
        self.assert_all_fail(b"", Code.NetworkFailure, "CURLE_GOT_NOTHING")


class TooMuch(ResponseTest):
    MOST_MEMORY = 200 * MEBIBYTE
    ENDLESS = b"HTTP/1.1 %s\r\nConnection: close\r\n\r\n<ListAllMyBucketsResult><Buckets>"

    def tearDown(self):
        self.assertLess(peak_memory(), self.MOST_MEMORY)

    def test_body_of_40_mebibytes(self):
        head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % (40 * MEBIBYTE)
        response = repeated(head, b" " * MEBIBYTE, times=40)
        self.assert_all_fail(response, Code.LocalFailure, "ResponseTooLarge")

    def test_endless_body(self):
        response = repeated(self.ENDLESS % b"200 OK", BUCKET * 1000)
        self.assert_all_fail(response, Code.LocalFailure, "ResponseTooLarge")

    def test_endless_body_of_an_error(self):
        response = repeated(self.ENDLESS % b"403 Forbidden", BUCKET * 1000)
        self.assert_all_fail(response, Code.AccessDenied, status=403)

    def test_endless_header(self):
        response = repeated(b"HTTP/1.1 200 OK\r\n", b"X-More: yes\r\n" * 1000)
        self.assert_all_fail(response, Code.LocalFailure, "ResponseTooLarge")


if __name__ == "__main__":
    unittest.main()
