"""Accounts of object stores that the command-line tool links, without a real server."""

import json
import termios
import unittest

from support import drives
from support.fake_s3 import buckets, error, folders, tree
from support.store_case import SECRET, StoreTest
from support.terminal import Terminal, lines_shown
from support.tool import AZURE_KEYS, BAD_USAGE, DONE, KEYS, LOCAL_FAILURE, SERVICE_FAILED

class Login(StoreTest):
    def test_lists_the_buckets_and_stores_the_keys_encrypted(self):
        server = self.server(buckets("photos"))
        self.assert_says(self.login("--as", "work"), "the S3 account 'work' is linked")
        self.assertEqual([request.split("?")[0] for request in server.requests], ["GET /"])
        account = self.accounts()["work"]
        self.assertEqual(drives.deciphered(account.pop("secretKey")), SECRET)
        self.assertRegex(account.pop("linked"), r"\A\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\Z")
        expected = {
            "service": "s3", "endpoint": server.endpoint, "signingRegion": "",
            "accessKey": "access",
        }  # fmt: skip
        self.assertEqual(account, expected)
        self.assertNotIn(SECRET, self.file.read_text())
        self.assert_private()

    def test_is_named_like_the_service_by_default(self):
        self.server(buckets())
        self.assert_says(self.login(), "the S3 account is linked")
        self.assertEqual(list(self.accounts()), ["s3"])

    def test_replaces_the_account_of_that_name_alone(self):
        self.server(buckets())
        self.keep_accounts("dropbox")
        self.login("--as", "work")
        again = self.login("--as", "work", secret="another")
        replaced = "the S3 account 'work' is linked, in place of the one linked before"
        self.assert_says(again, replaced)
        self.assertEqual(sorted(self.accounts()), ["dropbox", "work"])
        self.assertEqual(drives.deciphered(self.accounts()["work"]["secretKey"]), "another")

    def test_may_replace_an_account_of_another_service(self):
        self.server(buckets())
        self.keep_accounts("dropbox")
        self.assertEqual(self.login("--as", "dropbox").returncode, DONE)
        self.assertNotIn("accessToken", self.accounts()["dropbox"])
        self.assertEqual(self.tool("ls", "dropbox:/").stderr, "vemlo: no buckets\n")

    def test_with_wrong_keys_changes_nothing(self):
        self.server(error("SignatureDoesNotMatch"), 403)
        before = self.keep_accounts("dropbox")
        message = (
            "cannot link the account: the secret key is wrong; check --access-key and "
            "--secret-key-file (no)"
        )
        self.assert_fails(self.login("--as", "work"), SERVICE_FAILED, message)
        self.assertEqual(self.accounts(), before)

    def test_of_an_account_that_may_not_list_buckets(self):
        server = self.server(error("AccessDenied"), 403)
        message = "or the keys are wrong; if they are right, link it with --no-check"
        self.assert_fails(self.login(), SERVICE_FAILED, message)
        self.assertFalse(self.file.exists())
        server.requests.clear()
        self.assert_says(self.login("--no-check"), "the S3 account is linked")
        self.assertEqual(server.requests, [])

    def test_takes_what_is_not_given_from_the_environment(self):
        server = self.server(buckets())
        environment = {**server.environment, "VEMLO_S3_REGION": "eu-central-1"}
        result = self.tool("login", "s3", environment=environment)
        self.assert_says(result, "the S3 account is linked")
        account = self.accounts()["s3"]
        self.assertEqual(account["signingRegion"], "eu-central-1")
        self.assertEqual(drives.deciphered(account["secretKey"]), "confidential")

    def test_takes_what_is_not_given_from_the_account_that_is_replaced(self):
        server = self.server(buckets())
        self.login("--as", "work", "--signing-region", "eu-central-1")
        before = self.accounts()["work"]
        environment = {"VEMLO_S3_ACCESS_KEY": "other"}
        again = ("login", "s3", "--as", "work", "--secret-key-file", "-")
        for variables, key in (({}, "access"), (environment, "other")):
            result = self.tool(*again, environment=variables, input="another\n")
            kept = f"vemlo: the endpoint '{server.endpoint}' of the account linked before is kept"
            self.assertEqual((result.stderr.splitlines()[0], result.returncode), (kept, DONE))
            after = self.accounts()["work"]
            self.assertEqual(drives.deciphered(after["secretKey"]), "another")
            same = {"secretKey": after["secretKey"], "linked": after["linked"], "accessKey": key}
            self.assertEqual(after, {**before, **same})

    def test_takes_nothing_from_an_account_of_another_store(self):
        server = self.server(buckets())
        self.login("--as", "work", "--signing-region", "eu-central-1")
        again = ("login", "s3", "--as", "work", "--secret-key-file", "-", "--no-check")
        result = self.tool(*again, "--endpoint", f"{server.endpoint}/x", input="another\n")
        self.assert_fails(result, BAD_USAGE, "the access key is missing")
        self.keep_accounts("dropbox")
        result = self.tool("login", "s3", "--as", "dropbox")
        self.assert_fails(result, BAD_USAGE, "the access key is missing")

    def test_of_azure_takes_the_account_from_the_one_that_is_replaced(self):
        command = ("login", "azure", "--no-check", "--key-file", "-")
        self.tool(*command, "--account", "account", "--cloud", "china", input="a2V5\n")
        result = self.tool(*command, input="b3RoZXI=\n")
        self.assertIn("the account 'account' of the account linked before is kept", result.stderr)
        account = self.accounts()["azure"]
        self.assertEqual((account["account"], account["cloud"]), ("account", "china"))
        self.assertEqual(drives.deciphered(account["key"]), "b3RoZXI=")

    def test_refuses_a_password_in_the_endpoint_without_repeating_it(self):
        for endpoint in ("https://user:pass@host", "user:pass@host", "http://u:pa/ss@host/x"):
            with self.subTest(endpoint=endpoint):
                result = self.tool("login", "s3", "--no-check", "--endpoint", endpoint,
                                   environment=KEYS)
                self.assert_fails(result, BAD_USAGE, "must not contain a user or password")
                self.assertNotIn("pa", result.stderr.replace("password", ""))
        self.assertFalse(self.file.exists())

    def test_refuses_what_is_no_text(self):
        s3 = ("s3", "--endpoint", "http://x"), ("s3", "--access-key", "x"), (
            "s3", "--signing-region", "x")
        azure = ("azure", "--account", "x"), ("azure", "--cloud", "x")
        for service, option, value in (*s3, *azure):
            with self.subTest(service=service, option=option):
                result = self.tool("login", service, "--no-check", option, f"{value}\udcff",
                                   environment={**KEYS, **AZURE_KEYS})
                self.assertEqual((result.stdout, result.returncode), ("", BAD_USAGE))
                self.assertNotIn("json", result.stderr)
        self.assertFalse(self.folder.exists())

    def test_refuses_an_empty_name(self):
        result = self.tool("login", "s3", "--as", "", environment=KEYS)
        self.assert_fails(result, BAD_USAGE, "--as: the value is empty")
        self.assertFalse(self.file.exists())

    def test_asks_for_the_secret_at_a_terminal_without_showing_it(self):
        self.server(buckets())
        terminal = Terminal("login", "s3", *self.options, is_input=True, **self.environment)
        self.assertEqual(terminal.read_until("key: "), "Secret key: ")
        terminal.type(SECRET + "\n")
        output, sent = terminal.read_to_end()
        self.assertEqual((output, terminal.process.returncode), ("", DONE))
        self.assertEqual(lines_shown(sent), ["", "vemlo: the S3 account is linked", ""])
        self.assertEqual(drives.deciphered(self.accounts()["s3"]["secretKey"]), SECRET)

    def test_shows_what_is_typed_again_when_the_secret_is_read(self):
        self.server(buckets())
        terminal = Terminal("login", "s3", *self.options, is_input=True, **self.environment)
        terminal.read_until("key: ")
        hidden = termios.tcgetattr(terminal.screen)[3] & termios.ECHO
        terminal.type(SECRET + "\n")
        terminal.read_until("linked")
        shown = termios.tcgetattr(terminal.screen)[3] & termios.ECHO
        self.assertEqual((hidden, bool(shown)), (0, True))
        terminal.read_to_end()

    def test_without_keys(self):
        no_key = self.tool("login", "s3", input="")
        self.assert_fails(no_key, BAD_USAGE, "give --access-key or set VEMLO_S3_ACCESS_KEY")
        no_secret = self.tool("login", "s3", "--access-key", "access", input="")
        self.assert_fails(no_secret, BAD_USAGE, "the secret key is missing: give --secret-key-file")
        self.assert_fails(self.tool("login", "azure"), BAD_USAGE, "the storage account is missing")
        no_key = self.tool("login", "azure", "--account", "account")
        self.assert_fails(no_key, BAD_USAGE, "the key is missing: give --key-file")

    def test_of_azure_with_a_key_that_is_no_base64(self):
        command = ("login", "azure", "--account", "account", "--key-file", "-", "--no-check")
        self.assert_fails(self.tool(*command, input="key!\n"), BAD_USAGE, "is no base64 text")
        self.assertFalse(self.file.exists())

    def test_of_azure_stores_the_key_encrypted(self):
        command = ("login", "azure", "--as", "blobs", "--account", "account", "--key-file", "-")
        result = self.tool(*command, "--no-check", "--cloud", "china", input="a2V5\n")
        self.assert_says(result, "the Azure account 'blobs' is linked")
        account = self.accounts()["blobs"]
        self.assertEqual(drives.deciphered(account["key"]), "a2V5")
        stored = (account["service"], account["account"], account["cloud"])
        self.assertEqual(stored, ("azure", "account", "china"))

    def test_refuses_options_of_other_services(self):
        cases = (
            ("dropbox", "--endpoint", "x"), ("google-drive", "--no-check"), ("s3", "--no-browser"),
            ("s3", "--account", "x"), ("azure", "--access-key", "x"), ("azure", "--no-browser"),
            ("onedrive", "--key-file", "x"),
        )  # fmt: skip
        for service, *options in cases:
            with self.subTest(service=service, options=options):
                result = self.tool("login", service, *options)
                self.assert_fails(result, BAD_USAGE, f"{options[0]} is no option for ")
        self.assertFalse(self.file.exists())

    def test_refuses_names_that_are_no_word_in_a_location(self):
        for name in ("a b", "a:b", "a/b", "-a", "é", "*", "x" * 65):
            with self.subTest(name=name):
                result = self.tool("login", "s3", f"--as={name}")
                self.assert_fails(result, BAD_USAGE, "an account's name has up to 64 letters")


class Accounts(StoreTest):
    def setUp(self):
        super().setUp()
        self.server(tree(photos=["2019/", "2019/may/"], letters=[]))
        self.assertEqual(self.login("--as", "work").returncode, DONE)

    def test_are_listed_with_their_endpoints(self):
        self.keep(json.dumps({**self.accounts(), **self.old_account()}))
        table = self.tool("accounts").stdout.splitlines()
        self.assertEqual(table[0].split(), ["NAME", "SERVICE", "LINKED", "ENDPOINT"])
        self.assertEqual(table[1].split(), ["onedrive", "onedrive", "2026-01-01T00:00:00Z", "-"])
        self.assertEqual(table[2].split()[0::3], ["work", self.options[1]])
        _, listed = json.loads(self.tool("accounts", "--json").stdout)
        self.assertEqual((listed["name"], listed["service"]), ("work", "s3"))
        self.assertEqual((listed["endpoint"], listed["account"]), (self.options[1], None))

    def old_account(self):
        linked = "2026-01-01T00:00:00Z"
        return {"onedrive": {"linked": linked, "accessToken": "", "refreshToken": ""}}

    def test_of_the_older_form_stay_as_they_are_until_they_change(self):
        self.keep(json.dumps({**self.accounts(), **self.old_account()}))
        self.login("--as", "other")
        self.assertEqual(self.accounts()["onedrive"], self.old_account()["onedrive"])

    def test_are_forgotten_by_name(self):
        self.assert_says(self.tool("logout", "work"), "the S3 account 'work' is forgotten here")
        self.assertEqual(self.accounts(), {})

    def test_whose_keys_cannot_be_decrypted(self):
        self.keep(json.dumps({"work": {**self.accounts()["work"], "secretKey": "!"}}))
        message = "is damaged; link it again with `vemlo login s3 --as work`"
        self.assert_fails(self.tool("ls", "work:/"), LOCAL_FAILURE, message)

    def test_that_are_damaged(self):
        for change in ({"secretKey": 1}, {"endpoint": None}, {"service": []}):
            with self.subTest(change=change):
                self.keep(json.dumps({"work": {**self.accounts()["work"], **change}}))
                self.assert_fails(self.tool("accounts"), LOCAL_FAILURE, "is damaged")
                self.file.unlink()
                self.login("--as", "work")

    def test_of_a_service_of_a_later_version(self):
        later = {"service": "later", "linked": "2026-01-01T00:00:00Z", "more": [1]}
        self.keep(json.dumps({"new": later}))
        self.assertIn("later", self.tool("accounts").stdout)
        message = "this version of vemlo does not know the service 'later' of the account 'new'"
        self.assert_fails(self.tool("ls", "new:/"), BAD_USAGE, message)
        self.login("--as", "work")
        self.assertEqual(self.accounts()["new"], later)
        self.assert_says(self.tool("logout", "new"), "the account 'new' is forgotten here")

    def test_whoami_counts_the_buckets(self):
        fields = (("service", "s3"), ("endpoint", self.options[1]), ("keys", "accepted"))
        text = "".join(f"{name:<10}{value}\n" for name, value in (*fields, ("buckets", "2")))
        self.assert_prints(self.tool("whoami", "work"), text)
        listed = json.loads(self.tool("whoami", "work", "--json").stdout)
        self.assertEqual(listed, [{**dict(fields), "buckets": 2}])


class Folders(StoreTest):
    def setUp(self):
        super().setUp()
        keys = ["2019/", "2019/may/", "2020/", "a//b/", "/top/"]
        self.fake = self.server(tree(photos=keys, letters=[]))
        self.login("--as", "work")
        self.fake.requests.clear()

    def test_buckets_are_at_the_top(self):
        for top in ("work", "work:", "work:/"):
            self.assert_prints(self.tool("ls", top), "NAME\nphotos\nletters\n")
        self.assert_prints(self.tool("ls", "work:/", "--ids", "--json"),
                           '[{"name":"photos","id":null},{"name":"letters","id":null}]\n')

    def test_folders_of_a_bucket(self):
        for path in ("/photos", "/photos/", "photos"):
            self.assert_prints(self.tool("ls", f"work:{path}"), "NAME\n2019\n2020\na\n\n")
        for path in ("/photos/2019", "/photos/2019/"):
            self.assert_prints(self.tool("ls", f"work:{path}"), "NAME\nmay\n")
        self.assertEqual(self.tool("ls", "work:/photos/2020").stderr, "vemlo: no folders\n")

    def test_folders_with_empty_names_can_be_reached(self):
        self.assert_prints(self.tool("ls", "work:/photos/a//"), "NAME\nb\n")
        self.assert_prints(self.tool("ls", "work:/photos//"), "NAME\ntop\n")

    def test_a_recursive_listing_has_paths_that_can_be_listed(self):
        shown = self.tool("ls", "-R", "work:/photos")
        paths = "2019 2019/may 2020 a a// a//b / /top".split()
        paths = [path + "/" if path == "/" else path for path in paths]
        expected = [f"work:/photos/{path}" for path in paths]
        expected[6] = "work:/photos//"
        self.assertEqual(shown.stdout.splitlines(), expected)
        for path in expected:
            self.assertEqual(self.tool("ls", path).returncode, DONE)

    def test_a_bucket_that_is_missing(self):
        message = "cannot list the folders in 'work:/fotos': there is no such bucket; check"
        self.assert_fails(self.tool("ls", "work:/fotos"), SERVICE_FAILED, message)

    def test_made_with_and_without_what_is_above(self):
        self.assert_prints(self.tool("mkdir", "work:/new"), "")
        self.assert_prints(self.tool("mkdir", "work:/photos/2021/may"), "")
        made = [request for request in self.fake.requests if request.startswith("PUT")]
        self.assertEqual(made, ["PUT /new", "PUT /photos/2021/may/"])

    def test_an_existing_folder_is_not_made_again(self):
        message = "there is a folder 'work:/photos/2019' already; nothing was changed"
        self.assert_fails(self.tool("mkdir", "work:/photos/2019"), SERVICE_FAILED, message)
        self.assert_prints(self.tool("mkdir", "-p", "work:/photos/2019"), "")
        self.assertEqual([r for r in self.fake.requests if r.startswith("PUT")], [])

    def test_parents_are_made_where_asked(self):
        before = tree(photos=[])

        def respond(bucket, prefix):
            is_made = bucket == "new" and "PUT /new" in self.fake.requests
            return (200, folders()) if is_made else before(bucket, prefix)

        self.fake = self.server(respond)
        self.login("--as", "empty")
        made = self.tool("mkdir", "-p", "empty:/new/a/b", "--json")
        self.assert_prints(made, '[{"name":"b"}]\n')
        made = [request for request in self.fake.requests if request.startswith("PUT")]
        self.assertEqual(made, ["PUT /new", "PUT /new/a/b/"])

    def test_regions_are_for_buckets(self):
        result = self.tool("mkdir", "work:/photos/x", "--region", "Ohio")
        self.assert_fails(result, BAD_USAGE, "--region is for buckets alone")
        result = self.tool("mkdir", "work:/new", "--region", "Ohio")
        self.assert_fails(result, BAD_USAGE, "the flavour 'custom' has no region 'Ohio'")
        self.assert_prints(self.tool("mkdir", "work:/new", "--region", "16"), "")

    def test_ids_are_for_drives(self):
        result = self.tool("ls", "work:/", "--id", "x")
        self.assert_fails(result, BAD_USAGE, "the folders of S3 have no ids")

    def test_folders_behind_a_page_of_files_are_found(self):
        """The first page has files alone."""
        pages = [
            "<ListBucketResult><IsTruncated>true</IsTruncated>"
            "<NextContinuationToken>next</NextContinuationToken></ListBucketResult>",
            folders("2019/"),
        ]  # fmt: skip
        listings = iter(pages * 2)
        server = self.server(lambda bucket, _: (200, next(listings) if bucket else buckets()))
        self.login("--as", "full")
        self.assert_prints(self.tool("ls", "full:/photos"), "NAME\n2019\n")
        by_options = self.tool("s3", "ls", "photos", environment=server.environment)
        self.assert_prints(by_options, "NAME\n2019/\n")

    def test_a_listing_that_cannot_be_followed_is_not_called_empty(self):
        more = "<ListBucketResult><IsTruncated>true</IsTruncated></ListBucketResult>"
        self.server(lambda bucket, _: (200, more if bucket else buckets("photos")))
        self.login("--as", "cut")
        result = self.tool("ls", "cut:/photos")
        self.assert_fails(result, SERVICE_FAILED, "cannot list the folders in 'cut:/photos'")


class Trees(StoreTest):
    def setUp(self):
        super().setUp()
        keys = ["2019/", "2019/may/", "2019/may/1/", "2020/"]
        self.fake = self.server(tree(photos=keys, letters=["a/"]))
        self.login("--as", "work")

    def draw(self, *arguments, locale="C.UTF-8"):
        return self.tool("tree", *arguments, environment={"LC_ALL": locale})

    def test_drawn_with_lines(self):
        result = self.draw("work:/photos")
        self.assertEqual(
            result.stdout,
            "work:/photos\n"
            "├── 2019\n"
            "│   └── may\n"
            "│       └── 1\n"
            "└── 2020\n",
        )
        self.assertEqual((result.stderr, result.returncode), ("vemlo: 4 folders\n", DONE))

    def test_drawn_in_ascii_where_the_locale_has_no_lines(self):
        expected = (
            "work:/\n"
            "|-- photos\n"
            "|   |-- 2019\n"
            "|   |   `-- may\n"
            "|   |       `-- 1\n"
            "|   `-- 2020\n"
            "`-- letters\n"
            "    `-- a\n"
        )
        self.assertEqual(self.draw("work:/", locale="C").stdout, expected)
        self.assertEqual(self.draw("work:/", "--ascii").stdout, expected)

    def test_to_a_depth(self):
        result = self.draw("work:/photos", "--depth", "1", "--ascii")
        self.assertEqual(result.stdout, "work:/photos\n|-- 2019\n`-- 2020\n")
        self.assertEqual(result.stderr, "vemlo: 2 folders\n")
        listed = self.tool("ls", "-R", "work:/photos", "--depth", "2", "--json")
        expected = [("2019", 1), ("2019/may", 2), ("2020", 1)]
        expected = [{"path": f"work:/photos/{path}", "depth": depth} for path, depth in expected]
        self.assertEqual(json.loads(listed.stdout), expected)

    def test_depths_that_are_none(self):
        for depth in ("0", "-1", "501", "x"):
            for command in (("tree", "work:/"), ("ls", "-R", "work:/")):
                result = self.tool(*command, f"--depth={depth}")
                self.assert_fails(result, BAD_USAGE, "--depth")
        self.assert_fails(self.tool("ls", "work:/", "--depth", "1"), BAD_USAGE, "--recursive")

    def test_of_a_folder_without_folders(self):
        result = self.draw("work:/photos/2020")
        shown = ("work:/photos/2020\n", "vemlo: 0 folders\n")
        self.assertEqual((result.stdout, result.stderr), shown)
        self.assert_prints(self.tool("ls", "-R", "work:/photos/2020"), "")

    def test_a_folder_that_fails_is_reported_and_the_rest_goes_on(self):
        whole = tree(photos=["2019/", "2019/may/", "2020/", "2020/june/"])

        def respond(bucket, prefix):
            return (403, error("AccessDenied")) if prefix == "2019/" else whole(bucket, prefix)

        self.server(respond)
        self.login("--as", "part")
        result = self.draw("part:/photos", "--ascii")
        shown = "part:/photos\n|-- 2019\n`-- 2020\n    `-- june\n"
        self.assertEqual((result.stdout, result.returncode), (shown, SERVICE_FAILED))
        self.assertEqual(len(result.stderr.splitlines()), 3)
        message = "vemlo: cannot list the folders in 'part:/photos/2019': "
        self.assertTrue(result.stderr.startswith(message), result.stderr)
        listed = self.tool("ls", "-R", "part:/photos")
        self.assertEqual(listed.stdout.count("\n"), 3)
        self.assertEqual(listed.returncode, SERVICE_FAILED)

    def test_of_a_folder_that_cannot_be_listed_draws_nothing(self):
        result = self.draw("work:/fotos")
        self.assert_fails(result, SERVICE_FAILED, "there is no such bucket")

    def test_folders_nested_without_end(self):
        self.server(lambda bucket, prefix: (200, folders(prefix + "x/")))
        self.login("--as", "deep", "--no-check")
        result = self.tool("ls", "-R", "deep:/photos")
        self.assertEqual((result.stdout.count("\n"), result.returncode), (500, SERVICE_FAILED))
        self.assertIn("is nested too deeply", result.stderr)


class Names(StoreTest):
    # Also a name that could be taken for the escape of the first one.
    NAMES = ("\u202eevil", r"\u202eevil", "a&#13;b", "\u2028", "日本")

    def setUp(self):
        super().setUp()
        self.server(tree(photos=[f"{name}/" for name in self.NAMES]))
        self.login("--as", "work")

    def test_are_escaped_so_that_they_differ(self):
        shown = "\\u202eevil \\\\u202eevil a\\x0db \\u2028 日本".split()
        self.assertEqual(self.tool("ls", "work:/photos").stdout.split(), ["NAME", *shown])
        listed = self.tool("ls", "-R", "work:/photos", "--depth", "1").stdout.split()
        self.assertEqual(listed, [f"work:/photos/{name}" for name in shown])
        drawn = self.tool("tree", "--ascii", "--depth", "1", "work:/photos").stdout.splitlines()
        self.assertEqual([line[4:] for line in drawn[1:]], shown)

    def test_are_escaped_in_messages_as_in_tables(self):
        message = "there is a folder 'work:/photos/\\\\u202eevil' already"
        result = self.tool("mkdir", "work:/photos/\\u202eevil")
        self.assert_fails(result, SERVICE_FAILED, message)
        message = "there is a folder 'work:/photos/\\u202eevil' already"
        result = self.tool("mkdir", "work:/photos/\u202eevil")
        self.assert_fails(result, SERVICE_FAILED, message)

    def test_are_exact_in_json(self):
        listed = json.loads(self.tool("ls", "work:/photos", "--json").stdout)
        names = [folder["name"] for folder in listed]
        self.assertEqual(names, [name.replace("&#13;", "\r") for name in self.NAMES])


if __name__ == "__main__":
    unittest.main()
