"""The .deb packages: scripts/package.sh builds them in a release tree of
their own under the /usr prefix and runs lintian (errors fail it); then the
control fields and contents are checked here.  Skipped (77) without the
Debian packaging tools."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
TREE = os.environ.get("BRICKLORE_PACKAGE_TREE", os.path.join(tempfile.gettempdir(),
                                                             "bricklore-package-tree"))
VERSION = os.environ.get("BRICKLORE_VERSION", "")


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                          check=True).stdout.strip()


def member(deb, path):
    """One file of a package's data, as text."""
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True)
    return subprocess.run(["tar", "-xO", "." + path], input=tar.stdout, capture_output=True,
                          check=True).stdout.decode()


def dep5_paragraphs(text):
    """The paragraphs of a machine-readable copyright file as dicts; a
    field's continuation lines stay in its value ("." lines as empty)."""
    paragraphs = []
    for block in text.strip("\n").split("\n\n"):
        fields, name = {}, None
        for line in block.split("\n"):
            if line[:1] in (" ", "\t"):
                assert name is not None, "continuation without a field: %r" % line
                fields[name] += "\n" + ("" if line.strip() == "." else line.strip())
            else:
                name, sep, value = line.partition(":")
                assert sep and name and " " not in name, "not a field: %r" % line
                assert name not in fields, "field %s twice" % name
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def contents(deb):
    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                             check=True).stdout
    out = {}
    for line in listing.splitlines():
        parts = line.split()
        out[parts[5].lstrip(".")] = parts[0]
    return out


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = os.path.join(TREE, "debs")
        env = dict(os.environ, BRICKLORE_PACKAGE_TREE=TREE, JOBS=os.environ.get("JOBS", "2"))
        result = subprocess.run([os.path.join(SOURCE, "scripts", "package.sh"), cls.out],
                                env=env, capture_output=True, text=True, timeout=1500)
        if result.returncode != 0:
            raise AssertionError("package.sh failed (lintian errors fail it too):\n" +
                                 result.stdout[-4000:] + result.stderr[-4000:])
        cls.lintian = result.stdout + result.stderr
        cls.debs = {field(os.path.join(cls.out, d), "Package"): os.path.join(cls.out, d)
                    for d in os.listdir(cls.out) if d.endswith(".deb")}

    def test_three_packages_with_debian_dependencies(self):
        self.assertEqual(sorted(self.debs), ["bricklore", "bricklore-common", "bricklore-server"])
        for name, deb in self.debs.items():
            self.assertEqual(field(deb, "Version"), VERSION, name)
        self.assertEqual(field(self.debs["bricklore-common"], "Architecture"), "all")
        common = "bricklore-common (= %s)" % VERSION
        client = field(self.debs["bricklore"], "Depends")
        for dep in (common, "libsdl1.2debian", "libgl1", "libc6"):
            self.assertIn(dep, client)
        server = field(self.debs["bricklore-server"], "Depends")
        for dep in (common, "adduser", "libsqlite3-0"):
            self.assertIn(dep, server)
        self.assertNotIn("libsdl", server)

    def test_contents_follow_the_filesystem_layout(self):
        client = contents(self.debs["bricklore"])
        for path in ("/usr/games/bricklore", "/usr/libexec/bricklore/bricklore",
                     "/usr/share/applications/org.bricklore.Bricklore.desktop",
                     "/usr/share/metainfo/org.bricklore.Bricklore.metainfo.xml",
                     "/usr/share/icons/hicolor/512x512/apps/org.bricklore.Bricklore.png",
                     "/usr/share/man/man6/bricklore.6.gz", "/usr/share/doc/bricklore/copyright"):
            self.assertIn(path, client)
        server = contents(self.debs["bricklore-server"])
        for path in ("/usr/bin/bricklore-server", "/usr/bin/bricklore-data",
                     "/usr/bin/bricklore-resim", "/usr/lib/systemd/system/bricklore-server.service",
                     "/etc/bricklore-server/server.conf", "/usr/share/man/man8/bricklore-server.8.gz"):
            self.assertIn(path, server)
        self.assertEqual(server["/etc/bricklore-server/sharedServerSecret.ini"], "-rw-------")
        common = contents(self.debs["bricklore-common"])
        self.assertIn("/usr/share/bricklore/gameElements/transitions.txt", common)
        self.assertIn("/usr/share/bricklore/settings/sharedServerSecret.ini", common)
        for listing in (client, server, common):
            self.assertFalse([p for p in listing if p.startswith("/usr/local")])

    def test_server_control_files(self):
        work = tempfile.mkdtemp(prefix="bricklore-deb-control-")
        try:
            subprocess.run(["dpkg-deb", "-e", self.debs["bricklore-server"], work], check=True)
            with open(os.path.join(work, "conffiles")) as f:
                self.assertEqual(sorted(f.read().split()),
                                 ["/etc/bricklore-server/server.conf",
                                  "/etc/bricklore-server/sharedServerSecret.ini"])
            with open(os.path.join(work, "postinst")) as f:
                postinst = f.read()
            self.assertIn("adduser --system", postinst)
            self.assertIn("chmod 0640", postinst)
            for script in ("postinst", "prerm", "postrm"):
                result = subprocess.run(["sh", "-n", os.path.join(work, script)])
                self.assertEqual(result.returncode, 0, script)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_copyright_is_machine_readable_and_names_both_licences(self):
        for name, deb in self.debs.items():
            with self.subTest(package=name):
                paragraphs = dep5_paragraphs(member(deb, "/usr/share/doc/%s/copyright" % name))
                header = paragraphs[0]
                self.assertEqual(header.get("Format"),
                                 "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
                self.assertIn("Upstream-Name", header)
                files = {p["Files"]: p for p in paragraphs[1:] if "Files" in p}
                texts = {p["License"].split("\n")[0]: p["License"] for p in paragraphs[1:]
                         if "Files" not in p}
                self.assertEqual(files["*"]["License"], "GPL-3+")
                self.assertEqual(files["data/*"]["License"], "CC-BY-SA-4.0")
                for pattern, paragraph in files.items():
                    self.assertTrue(paragraph.get("Copyright"), pattern)
                    # A short name alone needs its text in a paragraph of its own.
                    if "\n" not in paragraph["License"]:
                        self.assertIn(paragraph["License"], texts, pattern)
                gpl = texts["GPL-3+"]
                self.assertIn("either version 3 of the License, or", gpl)
                self.assertIn('"/usr/share/common-licenses/GPL-3"', gpl)
                self.assertIn("https://creativecommons.org/licenses/by-sa/4.0/legalcode",
                              texts["CC-BY-SA-4.0"])

    def test_lintian_reports_no_errors(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian missing")
        self.assertNotIn("\nE: ", "\n" + self.lintian)


if __name__ == "__main__":
    missing = [t for t in ("dpkg-deb", "dpkg-shlibdeps", "cpack") if shutil.which(t) is None]
    if missing:
        print("skipped: no %s" % ", ".join(missing))
        sys.exit(77)
    unittest.main()
