"""How the command-line tool processes its arguments, as far as no service is needed."""

import itertools
import json
import os
import pathlib
import signal
import tempfile
import unittest

from support.tool import AZURE_KEYS, BAD_USAGE, DONE, KEYS, LOCAL_FAILURE, ToolTest, run

AWS_REGIONS = {
    0: "US Standard", 1: "Ohio", 2: "Northern California", 3: "Oregon", 4: "Mumbai",
    5: "Singapore", 6: "Sydney", 7: "Tokyo", 8: "Seoul", 9: "Sao Paulo", 12: "Frankfurt",
    13: "Ireland", 14: "London", 15: "Montreal",
}  # fmt: skip


class Regions(ToolTest):
    def test_table_is_aligned(self):
        rows = [f"{code:<6}{name}\n" for code, name in AWS_REGIONS.items()]
        self.assert_prints(run("s3", "regions"), "CODE  NAME\n" + "".join(rows))

    def test_json_has_code_and_name(self):
        result = run("s3", "regions", "--json")
        expected = [{"code": code, "name": name} for code, name in AWS_REGIONS.items()]
        self.assertEqual(json.loads(result.stdout), expected)

    def test_each_flavour_has_its_own(self):
        flavours = {
            "aws": list(AWS_REGIONS),
            "china": [10, 11],
            "wasabi": [0],
            "custom": [16],
        }
        for flavour, codes in flavours.items():
            with self.subTest(flavour=flavour):
                listed = json.loads(run("s3", "regions", "--json", "--flavour", flavour).stdout)
                self.assertEqual([region["code"] for region in listed], codes)

    def test_a_region_without_a_name(self):
        self.assert_prints(run("s3", "regions", "--flavour", "custom"), "CODE  NAME\n16    -\n")
        self.assert_prints(
            run("s3", "regions", "--flavour", "custom", "--json"), '[{"code":16,"name":null}]\n'
        )

    def test_the_endpoint_determines_the_flavour(self):
        flavours = {
            "": "aws",
            "https://s3.amazonaws.com": "aws",
            "S3.EU-Central-1.AmazonAWS.com:443/base": "aws",
            "https://s3.cn-north-1.amazonaws.com.cn/": "china",
            "s3.wasabisys.com": "wasabi",
            "http://127.0.0.1:9000": "custom",
            "https://notamazonaws.com": "custom",
            "https://amazonaws.com.example.org": "custom",
            "https://example.org/s3.amazonaws.com": "custom",
        }
        for endpoint, flavour in flavours.items():
            with self.subTest(endpoint=endpoint):
                expected = run("s3", "regions", "--flavour", flavour).stdout
                self.assert_prints(run("s3", "regions", "--endpoint", endpoint), expected)
                environment = {"VEMLO_S3_ENDPOINT": endpoint}
                self.assert_prints(run("s3", "regions", environment=environment), expected)

    def test_an_option_overrides_the_environment_even_if_empty(self):
        environment = {"VEMLO_S3_ENDPOINT": "http://127.0.0.1:9000"}
        for endpoint in ("s3.amazonaws.com", ""):
            with self.subTest(endpoint=endpoint):
                result = run("s3", "regions", "--endpoint", endpoint, environment=environment)
                self.assertIn("Frankfurt", result.stdout)

    def test_options_of_the_service_are_valid_before_and_after_the_command(self):
        before = run("s3", "--endpoint", "s3.wasabisys.com", "regions")
        behind = run("s3", "regions", "--endpoint", "s3.wasabisys.com")
        self.assert_prints(before, "CODE  NAME\n0     US Standard\n")
        self.assertEqual(before.stdout, behind.stdout)


class BadUsage(ToolTest):
    def test_a_command_is_required_and_must_exist(self):
        for arguments in ((), ("s3",), ("azure",), ("teleport",), ("s3", "teleport")):
            with self.subTest(arguments=arguments):
                self.assert_fails(run(*arguments), BAD_USAGE, "")

    def test_unknown_commands_are_named_with_the_one_that_was_meant(self):
        cases = {
            ("lst",): "unknown command 'lst'; did you mean 'ls'?",
            ("-v", "S3", "ls"): "unknown command 'S3'; did you mean 's3'?",
            ("help",): "unknown command 'help'; did you mean '--help'?",
            ("teleport",): "unknown command 'teleport'; `vemlo --help` lists the commands",
            ("s3", "bukets"): "unknown command 'bukets' of 's3'; did you mean 'buckets'?",
            ("s3", "--endpoint", "ls", "lst"): "unknown command 'lst' of 's3'; did you mean 'ls'?",
            ("s3", "--endpoint=ls", "lst"): "unknown command 'lst' of 's3'; did you mean 'ls'?",
            ("buckets",): "unknown command 'buckets'; did you mean `vemlo s3 buckets`?",
            ("s3", "containers"): "did you mean `vemlo azure containers`?",
            ("s3", "login", "dropbox"): "did you mean `vemlo login`?",
            ("dropbox", "ls"): "unknown command 'dropbox'; an account is named behind the command",
            ("dropbox:/", "ls"): "an account is named behind the command, as in `vemlo ls ",
            ("",): "unknown command ''; `vemlo --help` lists the commands",
        }
        for arguments, message in cases.items():
            with self.subTest(arguments=arguments):
                self.assert_fails(run(*arguments), BAD_USAGE, message)

    def test_what_may_be_a_secret_is_not_named(self):
        secret = "wJalrXUtnFEMIexampleK7MDENG"
        for arguments in ((secret,), ("s3", secret), ("s3", f"--secret-key={secret}", "buckets")):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assert_fails(result, BAD_USAGE, "unknown ")
                self.assertNotIn(secret, result.stderr)

    def test_a_missing_command_is_told_from_an_unknown_one(self):
        self.assert_fails(run(), BAD_USAGE, "a command is missing; `vemlo --help` lists them")
        self.assert_fails(run("s3"), BAD_USAGE, "missing; `vemlo s3 --help` lists them")
        self.assert_fails(run("-x"), BAD_USAGE, "unknown option -x; see `vemlo --help`")

    def test_unknown_options_are_named_with_the_one_that_was_meant(self):
        cases = {
            ("s3", "buckets", "--jsn"): "unknown option --jsn; did you mean --json?",
            ("--verbos", "s3", "buckets"): "unknown option --verbos; did you mean --verbose?",
            ("s3", "buckets", "--secret-key=x"): "did you mean --secret-key-file?",
            ("ls", "dropbox:/", "--idd", "x"): "unknown option --idd; did you mean --id?",
            ("--endpoint", "x", "s3", "buckets"): "option --endpoint must stand behind the command",
            ("s3", "regions", "--teleport"): "--teleport; see `vemlo s3 regions --help`",
        }
        for arguments, message in cases.items():
            with self.subTest(arguments=arguments):
                self.assert_fails(run(*arguments), BAD_USAGE, message)

    def test_unknown_drives_are_named_with_the_one_that_was_meant(self):
        cases = {
            "drop-box": "did you mean 'dropbox'?",
            "Google-Drive": "did you mean 'google-drive'?",
            "onedrvie": "did you mean 'onedrive'?",
            "amazon": "did you mean 'amazon-drive'?",
        }
        for drive, message in cases.items():
            for command in (("login", drive), ("ls", f"{drive}:/Photos")):
                with self.subTest(command=command):
                    self.assert_fails(run(*command), BAD_USAGE, message)

    def test_unknown_options_and_superfluous_arguments(self):
        self.assert_fails(run("s3", "regions", "--colour"), BAD_USAGE, "unknown option --colour")
        self.assert_fails(run("s3", "regions", "-x"), BAD_USAGE, "unknown option -x")
        self.assert_fails(run("s3", "regions", "mars"), BAD_USAGE, "too many arguments")

    def test_malformed_options(self):
        for arguments in (("--endpoint",), ("--verbose=loud",), ("--flavour", "vanilla")):
            with self.subTest(arguments=arguments):
                self.assert_fails(run("s3", "regions", *arguments), BAD_USAGE, arguments[0][:9])

    def test_a_secret_given_as_an_argument_is_refused_and_not_repeated(self):
        attempts = (
            ("s3", "buckets", "--secret-key", "confidential"),
            ("s3", "buckets", "--secret-key=confidential"),
            ("s3", "buckets", "-sconfidential"),
            ("s3", "--secret-key", "confidential", "buckets"),
            ("s3", "create-bucket", "--secret-key", "confidential", "photos"),
            ("s3", "buckets", "confidential"),
        )
        for arguments in attempts:
            with self.subTest(arguments=arguments):
                result = run(*arguments, environment={"VEMLO_S3_ACCESS_KEY": "access"})
                self.assert_fails(result, BAD_USAGE, "")
                self.assertNotIn("confidential", result.stderr)

    def test_keys_are_required(self):
        folders = (("ls", "photos"), ("mkdir", "photos", "2020"))
        commands = {
            "s3": (KEYS, (("buckets",), ("create-bucket", "photos"), *folders)),
            "azure": (AZURE_KEYS, (("containers",), ("create-container", "photos"), *folders)),
        }
        for service, (keys, of_service) in commands.items():
            for command, missing in itertools.product(of_service, keys):
                with self.subTest(service=service, command=command, missing=missing):
                    result = run(service, *command, environment={**keys, missing: ""})
                    self.assert_fails(result, BAD_USAGE, f"set {missing}")

    def test_an_azure_key_that_is_no_base64(self):
        environment = {**AZURE_KEYS, "VEMLO_AZURE_KEY": "confidential!"}
        result = run("azure", "containers", environment=environment)
        self.assert_fails(result, BAD_USAGE, "the key is no base64 text")
        self.assertNotIn("confidential", result.stderr)

    def test_proxy_must_be_host_and_port(self):
        malformed = (
            "proxy", "proxy:", "proxy:0", "proxy:65536", "proxy:http", "proxy:-1", ":3128",
            "http://", "https://proxy:3128", "socks5://proxy:3128", "proxy:3128/path",
            "::1:3128", "[]:3128", "user:confidential@proxy:3128",
            "http://user:confidential@proxy:3128",
        )  # fmt: skip
        for address in malformed:
            with self.subTest(address=address):
                by_option = run("s3", "buckets", "--proxy", address, environment=KEYS)
                by_variable = run("s3", "buckets", environment={**KEYS, "VEMLO_PROXY": address})
                self.assert_fails(by_option, BAD_USAGE, "[http://]HOST:PORT")
                self.assertNotIn("confidential", by_option.stderr)
                self.assertEqual(by_option.stderr, by_variable.stderr)


class CreateBucket(ToolTest):
    """Without keys, a command whose other arguments are valid fails because they are missing."""

    def create(self, *arguments):
        return run("s3", "create-bucket", *arguments)

    def test_a_name_is_required(self):
        self.assert_fails(self.create(), BAD_USAGE, "NAME is required")
        self.assert_fails(self.create(""), BAD_USAGE, "name is empty")

    def test_an_unknown_region_fails_with_the_known_ones(self):
        result = self.create("photos", "--region", "Atlantis")
        known = ", ".join(f"{name} ({code})" for code, name in AWS_REGIONS.items())
        self.assert_fails(result, BAD_USAGE, f"no region 'Atlantis'; it has: {known}")

    def test_regions_of_other_flavours_and_the_mark_that_ends_a_table_are_unknown(self):
        cases = (
            ("aws", "Beijing"), ("aws", "10"), ("aws", "16"), ("aws", "17"), ("aws", "-1"),
            ("china", "Ohio"), ("wasabi", "Ohio"), ("custom", "Ohio"), ("custom", "17"),
        )  # fmt: skip
        for flavour, region in cases:
            with self.subTest(flavour=flavour, region=region):
                where = ("--endpoint", "localhost", "--flavour", flavour, "--region", region)
                self.assert_fails(self.create("photos", *where), BAD_USAGE, f"no region '{region}'")

    def test_regions_by_name_in_either_case_or_by_code(self):
        cases = (
            ("aws", "Frankfurt"), ("aws", "fRANKFURT"), ("aws", "12"), ("aws", "us standard"),
            ("china", "ningxia"), ("wasabi", "0"), ("custom", "16"), ("custom", ""),
        )  # fmt: skip
        for flavour, region in cases:
            with self.subTest(flavour=flavour, region=region):
                where = ("--endpoint", "localhost", "--flavour", flavour, "--region", region)
                result = self.create("photos", *where)
                self.assert_fails(result, BAD_USAGE, "the access key is missing")

    def test_a_flavour_other_than_the_default_endpoints_needs_an_endpoint(self):
        for flavour in ("china", "wasabi", "custom"):
            with self.subTest(flavour=flavour):
                result = self.create("photos", "--flavour", flavour)
                self.assert_fails(result, BAD_USAGE, "give --endpoint")

    def test_a_bucket_may_be_named_like_a_command(self):
        for name in ("s3", "buckets", "regions", "create-bucket"):
            with self.subTest(name=name):
                self.assert_fails(self.create(name), BAD_USAGE, "the access key is missing")

    def test_messages_cannot_control_the_terminal(self):
        result = self.create("photos", "--region", "\x1b[31m\r\n\x9b1m\u202eevil")
        self.assert_fails(result, BAD_USAGE, r"'\x1b[31m\x0d\x0a\u009b1m\u202eevil'")


class Folders(ToolTest):
    STORES = (("s3", "bucket"), ("azure", "container"))

    def test_arguments_are_required(self):
        for service, word in self.STORES:
            with self.subTest(service=service):
                self.assert_fails(run(service, "ls"), BAD_USAGE, f"{word.upper()} is required")
                self.assert_fails(run(service, "mkdir"), BAD_USAGE, f"{word.upper()} is required")
                self.assert_fails(run(service, "mkdir", "photos"), BAD_USAGE, "PATH is required")
                result = run(service, "mkdir", "photos", "2020", "2021")
                self.assert_fails(result, BAD_USAGE, "too many arguments")

    def test_names_that_no_bucket_can_have(self):
        for service, word in self.STORES:
            for command in (("ls", ""), ("mkdir", "", "2020"), (f"create-{word}", "")):
                with self.subTest(service=service, command=command):
                    result = run(service, *command)
                    self.assert_fails(result, BAD_USAGE, f"the {word}'s name is empty")
            for command in (("ls", "a/b"), ("mkdir", "a/", "b"), (f"create-{word}", "/a")):
                with self.subTest(service=service, command=command):
                    result = run(service, *command)
                    self.assert_fails(result, BAD_USAGE, "name must not contain '/'")

    def test_paths_that_cannot_be_made(self):
        for service, _ in self.STORES:
            with self.subTest(service=service):
                self.assert_fails(run(service, "mkdir", "photos", ""), BAD_USAGE, "path is empty")
                for path in ("/", "/2020", "//"):
                    result = run(service, "mkdir", "photos", path)
                    self.assert_fails(result, BAD_USAGE, "must not begin with '/'")
                result = run(service, "mkdir", "photos", "//2020/may")
                self.assert_fails(result, BAD_USAGE, "begin with '/'; give '2020/may' instead")
                result = run(service, "mkdir", "photos", "/")
                self.assert_fails(result, BAD_USAGE, "give a name, such as photos/2020")

    def test_buckets_and_folders_may_be_named_like_commands(self):
        for command in (("ls", "ls", "mkdir"), ("mkdir", "azure", "s3"), ("mkdir", "mkdir", "ls")):
            for service, _ in self.STORES:
                with self.subTest(service=service, command=command):
                    self.assert_fails(run(service, *command), BAD_USAGE, "is missing")


class DriveFolders(ToolTest):
    DRIVES = ("google-drive", "onedrive", "dropbox", "amazon-drive")

    def test_arguments_are_required(self):
        self.assert_fails(run("login"), BAD_USAGE, "SERVICE is required")
        for command in ("logout", "whoami"):
            self.assert_fails(run(command), BAD_USAGE, "NAME is required")
        for command in ("ls", "tree", "mkdir"):
            self.assert_fails(run(command), BAD_USAGE, "LOCATION is required")
            result = run(command, "dropbox:/", "dropbox:/")
            self.assert_fails(result, BAD_USAGE, "too many arguments")

    def test_a_new_folder_needs_a_name(self):
        for drive, path in itertools.product(self.DRIVES, ("", ":", ":/", "://")):
            with self.subTest(drive=drive, path=path):
                expected = f"name is missing, as in {drive}:/NAME"
                self.assert_fails(run("mkdir", drive + path), BAD_USAGE, expected)

    def test_a_code_given_as_an_argument_is_refused_and_not_repeated(self):
        for arguments in (("dropbox", "confidential"), ("dropbox", "--code=confidential")):
            result = run("login", *arguments)
            self.assert_fails(result, BAD_USAGE, "")
            self.assertNotIn("confidential", result.stderr)


class Secrets(ToolTest):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = pathlib.Path(folder.name)

    def file(self, content):
        path = self.folder / "secret"
        path.write_bytes(content)
        return str(path)

    def buckets(self, *arguments, environment=None, **options):
        environment = {**KEYS, **(environment or {})}
        return run("s3", "buckets", *arguments, environment=environment, **options)

    def test_files_without_a_secret(self):
        for content in (b"", b"\n", b"\r\nsecond line\n", "confidential\n".encode("utf-16")):
            with self.subTest(content=content):
                result = self.buckets("--secret-key-file", self.file(content))
                self.assert_fails(result, LOCAL_FAILURE, "no secret in the first line of '")

    def test_files_that_cannot_be_read(self):
        missing = str(self.folder / "missing")
        result = self.buckets("--secret-key-file", missing)
        self.assert_fails(result, LOCAL_FAILURE, f"'{missing}': No such file or directory")
        result = self.buckets("--secret-key-file", str(self.folder))
        self.assert_fails(result, LOCAL_FAILURE, f"'{self.folder}'")

    def test_a_line_without_end_is_not_read_to_the_end(self):
        for file in ("/dev/zero", "-"):
            with self.subTest(file=file), open("/dev/zero", "rb") as endless:
                result = self.buckets("--secret-key-file", file, stdin=endless)
                self.assert_fails(result, LOCAL_FAILURE, "is longer than 64 KiB")

    def test_a_pasted_line_without_end_is_not_read_to_the_end(self):
        with open("/dev/zero", "rb") as endless:
            result = run("login", "dropbox", "--no-browser", stdin=endless,
                         environment={"XDG_CONFIG_HOME": str(self.folder)})
        self.assertIn("standard input is longer than 64 KiB", result.stderr.splitlines()[-1])
        self.assertEqual(result.returncode, LOCAL_FAILURE)

    def test_the_variable_that_names_a_file_is_used_if_the_other_is_empty(self):
        missing = str(self.folder / "missing")
        named = {"VEMLO_S3_SECRET_KEY": "", "VEMLO_S3_SECRET_KEY_FILE": missing}
        self.assert_fails(self.buckets(environment=named), LOCAL_FAILURE, missing)

    def test_standard_input_without_a_line(self):
        result = self.buckets("--secret-key-file", "-", input="")
        self.assert_fails(result, LOCAL_FAILURE, "no secret in the first line of standard input")

    def test_secret_key_and_proxy_password_are_successive_lines_of_standard_input(self):
        proxy = ("--proxy", "localhost:1", "--proxy-password-file", "-")
        result = self.buckets("--secret-key-file", "-", *proxy, input="confidential\n")
        self.assert_fails(result, LOCAL_FAILURE, "no secret in the first line of standard input")

    def test_the_proxy_password_is_read_only_if_there_is_a_proxy(self):
        missing = str(self.folder / "missing")
        unread = {"VEMLO_S3_SECRET_KEY": "", "VEMLO_PROXY_PASSWORD_FILE": missing}
        self.assert_fails(self.buckets(environment=unread), BAD_USAGE, "the secret key is missing")
        read = {"VEMLO_PROXY": "localhost:1", "VEMLO_PROXY_PASSWORD_FILE": missing}
        self.assert_fails(self.buckets(environment=read), LOCAL_FAILURE, missing)


class Output(ToolTest):
    COMMANDS = (("--help",), ("--version",), ("s3", "regions"), ("s3", "regions", "--json"))

    def test_a_full_disk_is_a_failure(self):
        for command in self.COMMANDS:
            with self.subTest(command=command), open("/dev/full", "wb") as full:
                result = run(*command, stdout=full)
                self.assert_fails(result, LOCAL_FAILURE, "No space left on device")

    def test_a_closed_pipe_ends_the_tool_silently(self):
        """As other programs; a shell reports the signal as 141."""
        for command in self.COMMANDS:
            with self.subTest(command=command):
                reading, writing = os.pipe()
                os.close(reading)
                try:
                    result = run(*command, stdout=writing)
                finally:
                    os.close(writing)
                self.assertEqual((result.stderr, result.returncode), ("", -signal.SIGPIPE))

    def test_signals_that_the_parent_ignores_or_blocks_do_not_matter(self):
        def block():
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
            signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGPIPE])

        reading, writing = os.pipe()
        os.close(reading)
        try:
            result = run("--help", stdout=writing, preexec_fn=block)
        finally:
            os.close(writing)
        self.assertEqual((result.stderr, result.returncode), ("", -signal.SIGPIPE))

    def test_a_closed_standard_output_is_a_failure(self):
        for command in self.COMMANDS:
            with self.subTest(command=command):
                result = run(*command, preexec_fn=lambda: os.close(1))
                self.assert_fails(result, LOCAL_FAILURE, "Bad file descriptor")


if __name__ == "__main__":
    unittest.main()
