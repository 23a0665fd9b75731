#!/usr/bin/env python3
"""The winget manifest the build writes beside the installer (packaging/windows/make-msi): the
three files of the multi-file form, each with the fields that winget's schema requires in the
formats it allows, agreeing with each other and with the installer they describe (its SHA-256,
its product code and version as Apps & features shows them).

Usage: winget_manifest_test.py <winget folder> <msi> <version>
"""
import hashlib
import os
import re
import subprocess
import sys

import yaml

# Formats of winget's manifest schema 1.6.0.
IDENTIFIER = re.compile(r'^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$')
VERSION = re.compile(r'^[^\\/:*?"<>|\x01-\x1f]+$')
GUID = re.compile(r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")
SHA256 = re.compile(r"^[A-F0-9]{64}$")
OS_VERSION = re.compile(r"^(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])(\.(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])){0,3}$")
LOCALE = re.compile(r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$")

# Required fields of each manifest type, and the text fields' length limits.
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                      "PackageName", "License", "ShortDescription", "ManifestType",
                      "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
                  "ManifestVersion"],
}
LIMITS = {"PackageVersion": 128, "Publisher": 256, "PackageName": 256, "License": 512,
          "ShortDescription": 256, "Description": 10000, "Copyright": 512, "Moniker": 40,
          "InstallerUrl": 2048}

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def msi_properties(msi):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], check=True,
                           capture_output=True, text=True).stdout
    rows = (line.rstrip("\r").split("\t") for line in table.splitlines()[3:])
    return {row[0]: row[1] for row in rows if len(row) == 2}


def main():
    folder, msi, version = sys.argv[1:4]
    manifests = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            manifest = yaml.safe_load(f)
        check(isinstance(manifest, dict), f"{name} is no mapping")
        kind = manifest.get("ManifestType")
        check(kind in REQUIRED and kind not in manifests, f"{name}: ManifestType {kind}")
        manifests[kind] = (name, manifest)
    check(sorted(manifests) == sorted(REQUIRED), f"manifest types: {sorted(manifests)}")
    if failures:
        return

    for kind, (name, manifest) in manifests.items():
        for field in REQUIRED[kind]:
            check(manifest.get(field) not in (None, "", []), f"{name} has no {field}")
        for field, limit in LIMITS.items():
            if field in manifest:
                check(isinstance(manifest[field], str) and 0 < len(manifest[field]) <= limit,
                      f"{name}: {field} is not a text of 1 to {limit} characters")
        check(manifest.get("ManifestVersion") == "1.6.0", f"{name}: ManifestVersion")
        check(IDENTIFIER.match(str(manifest.get("PackageIdentifier"))),
              f"{name}: PackageIdentifier {manifest.get('PackageIdentifier')}")
        check(manifest.get("PackageVersion") == version and VERSION.match(version),
              f"{name}: PackageVersion {manifest.get('PackageVersion')}")
        ids = {m.get("PackageIdentifier") for _, m in manifests.values()}
        check(len(ids) == 1, f"the files name different packages: {ids}")
        # winget finds the files of a package by their names.
        check(name == manifest["PackageIdentifier"] + {
            "version": ".yaml", "installer": ".installer.yaml",
            "defaultLocale": f".locale.{manifest.get('PackageLocale')}.yaml"}[kind],
            f"{name} is not named after its package and type")

    _, version_manifest = manifests["version"]
    _, locale = manifests["defaultLocale"]
    _, installer = manifests["installer"]
    check(LOCALE.match(locale["PackageLocale"]) and
          version_manifest["DefaultLocale"] == locale["PackageLocale"],
          "DefaultLocale names no locale file")

    properties = msi_properties(msi)
    with open(msi, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest().upper()
    entries = installer["Installers"]
    check(isinstance(entries, list) and len(entries) == 1, "not one installer")
    entry = {**{k: v for k, v in installer.items() if k != "Installers"}, **entries[0]}
    check(entry.get("Architecture") == "x64", "Architecture")
    check(entry.get("InstallerType") == "wix", "InstallerType")
    check(entry.get("Scope") == "user", "Scope")
    check(SHA256.match(entry.get("InstallerSha256", "")) and entry["InstallerSha256"] == sha256,
          f"InstallerSha256 {entry.get('InstallerSha256')}, the installer's is {sha256}")
    url = entry.get("InstallerUrl", "")
    check(url.startswith("https://") and url.endswith("/" + os.path.basename(msi)),
          f"InstallerUrl {url}")
    check(OS_VERSION.match(entry.get("MinimumOSVersion", "")), "MinimumOSVersion")
    check("nimbo" in entry.get("Commands", []), "Commands lacks nimbo")
    check(entry.get("ProductCode") == properties["ProductCode"] and
          GUID.match(properties["ProductCode"]),
          f"ProductCode {entry.get('ProductCode')}, the installer's is {properties['ProductCode']}")
    apps = entry.get("AppsAndFeaturesEntries", [])
    check(apps == [{"DisplayName": properties["ProductName"],
                    "Publisher": properties["Manufacturer"],
                    "DisplayVersion": properties["ProductVersion"],
                    "ProductCode": properties["ProductCode"],
                    "UpgradeCode": properties["UpgradeCode"]}],
          f"AppsAndFeaturesEntries {apps} do not match the installer")
    check(re.match(r"^\d{4}-\d{2}-\d{2}$", str(entry.get("ReleaseDate"))) and
          str(entry["ReleaseDate"]).replace("-", "") == version[:8], "ReleaseDate")


if __name__ == "__main__":
    main()
    for failure in failures:
        print("winget_manifest_test:", failure, file=sys.stderr)
    sys.exit(1 if failures else 0)
