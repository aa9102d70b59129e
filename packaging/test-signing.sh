#!/usr/bin/env bash
# Tests the signed release: makes a throwaway certificate authority, a code-signing certificate
# (its key under a password) and a time-stamping certificate with openssl, serves time stamps
# on loopback, builds the release signed with them and checks that
#   osslsigncode verifies stardust.exe (staged and in the zip), the installer and the
#   uninstaller the installer writes, each time-stamped, against that authority and no other;
#   one byte changed in a signed file fails the check;
#   nothing secret reaches the log or the release folder;
#   SHA256SUMS lists the release files and matches them (and not a changed copy);
#   the signed exe passes the import and GBK checks and starts under Wine; the signed installer
#   installs and its signed uninstaller uninstalls;
#   without a certificate the release is built unsigned and says so; half a configuration is refused.
#   packaging/test-signing.sh x86|x64 BUILD_DIR WORK_DIR
# BUILD_DIR (i686 for x86, x86_64 for x64) holds the targets stardust, stardust-driver and
# stardust-analyse. Ends with "signing tests: N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# = 3 ] || { echo "usage: $0 x86|x64 BUILD_DIR WORK_DIR" >&2; exit 2; }
source "$here/packaging/test-lib.sh"
release_test_args "$1" "$2" "$3"

if [ -z "${STARDUST_WINE_SESSION:-}" ]; then
  rm -rf "$work/wineprefix"
  exec timeout 900 "$here/tools/wine-session.sh" --prefix "$work/wineprefix" -- bash "$0" "$@"
fi

# --- throwaway keys, made for this run only
keys="$work/keys"
rm -rf "$keys" "$work/release" "$work/unsigned" "$work/changed" "$work/gbk" "$work/portable"
mkdir -p "$keys"
cat >"$keys/openssl.cnf" <<EOF
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Stardust Throwaway Test Root
[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[tsa_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = $keys/tsa-serial
signer_cert = $keys/tsa.pem
certs = $keys/ca.pem
signer_key = $keys/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512, sha1
accuracy = secs:1
ess_cert_id_alg = sha256
EOF
password="throwaway-$(openssl rand -hex 12)"
printf '%s' "$password" >"$keys/password"
make_keys() {
  (
    cd "$keys" &&
      openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -config openssl.cnf \
        -extensions ca_ext &&
      openssl req -newkey rsa:2048 -keyout signer.key -passout file:password -out signer.csr \
        -subj "/CN=Stardust Throwaway Signer" &&
      openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 2 \
        -extfile openssl.cnf -extensions signer_ext &&
      openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/CN=Stardust Throwaway Time Stamps" &&
      openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out tsa.pem -days 2 \
        -extfile openssl.cnf -extensions tsa_ext &&
      echo 01 >tsa-serial &&
      openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 \
        -subj "/CN=Stardust Throwaway Other Root"
  ) >"$work/keys.log" 2>&1
}
check "throwaway certificates made" make_keys
grep -q "ENCRYPTED PRIVATE KEY" "$keys/signer.key" || check "the signing key is under a password" false

python3 "$here/packaging/tests/timestamp_server.py" "$keys/openssl.cnf" "$keys/port" 2>"$work/timestamps.log" &
stamper=$!
trap 'kill $stamper 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s "$keys/port" ] && break; sleep 0.1; done
timestamp_url="http://127.0.0.1:$(cat "$keys/port")/"

# --- the signed release
release="$work/release"
STARDUST_SIGN_CERT="$keys/signer.pem" STARDUST_SIGN_KEY="$keys/signer.key" STARDUST_SIGN_PASS_FILE="$keys/password" \
  STARDUST_SIGN_TIMESTAMP_URL="$timestamp_url" \
  bash "$here/packaging/build-release.sh" "$arch" "$build" "$release" >"$work/signed-release.log" 2>&1
check "the signed release builds" test $? = 0
check "its log says it is signed" grep -q "are signed" "$work/signed-release.log"
setup=$(release_file "$release" setup.exe)
zip=$(release_file "$release" portable.zip)
exe="$release/stage$suffix/stardust.exe"
mkdir -p "$work/portable" && unzip -q -o "$zip" -d "$work/portable"
zipped=$(ls "$work"/portable/stardust-*/stardust.exe 2>/dev/null | head -n1)

verified() {  # verified FILE [CA]: signed by our certificate, time-stamped, checked against CA
  local report
  report=$(osslsigncode verify -in "$1" -CAfile "${2:-$keys/ca.pem}" -TSA-CAfile "$keys/ca.pem" 2>&1) &&
    grep -q "Timestamp Server Signature verification: ok" <<<"$report" &&
    grep -q "Stardust Throwaway Signer" <<<"$report"
}
check "stardust.exe verifies against the test authority" verified "$exe"
check "the zip's stardust.exe verifies" verified "$zipped"
check "the installer verifies" verified "$setup"
check "stardust.exe does not verify against another authority" fails verified "$exe" "$keys/other.pem"
check "the installer does not verify against another authority" fails verified "$setup" "$keys/other.pem"

changed="$work/changed"
mkdir -p "$changed"
change_one_byte() {  # change_one_byte FILE COPY: the byte in the middle of the file, one bit flipped
  python3 -c "
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[len(data) // 2] ^= 0x01
open(sys.argv[2], 'wb').write(data)" "$1" "$2"
}
change_one_byte "$exe" "$changed/stardust.exe"
change_one_byte "$setup" "$changed/$(basename "$setup")"
check "stardust.exe with one byte changed fails the check" fails verified "$changed/stardust.exe"
check "the installer with one byte changed fails the check" fails verified "$changed/$(basename "$setup")"

# Nothing secret: not the password, no key, no certificate file where the release is.
no_secrets() {
  ! grep -rqaF "$password" "$release" "$work/signed-release.log" &&
    ! grep -rqa "PRIVATE KEY" "$release" "$work/signed-release.log" &&
    [ -z "$(find "$release" -name '*.key' -o -name '*.pem' -o -name 'password')" ]
}
check "no password, key or certificate file in the log or the release folder" no_secrets

check "SHA256SUMS matches the release files" bash -c "cd '$release' && sha256sum --quiet -c SHA256SUMS"
check "SHA256SUMS lists the installer and the zip" \
  bash -c "grep -q ' $(basename "$setup")\$' '$release/SHA256SUMS' && grep -q ' $(basename "$zip")\$' '$release/SHA256SUMS'"
cp "$release/SHA256SUMS" "$zip" "$changed/"  # beside the installer with one byte changed
check "SHA256SUMS does not match a changed installer" fails bash -c "cd '$changed' && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1"

check "the signed exe passes the import check" python3 "$here/packaging/check-imports.py" "$exe"
mkdir -p "$work/gbk/app" "$work/gbk/tools/analyser"
cp "$exe" "$work/gbk/app/stardust.exe"
cp "$build/tools/analyser/stardust-analyse.exe" "$work/gbk/tools/analyser/"
# The GBK check of the signed exe says what it says of the built one (which must pass on the
# shipped i686 build; the x86_64 compiler stores a few texts inside instructions).
gbk_as_built() {
  python3 "$here/tools/check-gbk-texts.py" "$build" >"$work/gbk-built.log"
  local built=$?
  python3 "$here/tools/check-gbk-texts.py" "$work/gbk" >"$work/gbk-signed.log"
  local signed=$?
  [ "$built" = "$signed" ] && cmp -s "$work/gbk-built.log" "$work/gbk-signed.log" && { [ "$arch" = x64 ] || [ "$signed" = 0 ]; }
}
check "the signed exe passes the GBK check as the built one does" gbk_as_built

# --- under Wine: the signed files run
wine="$here/tools/wine-exec.sh"
driver="$build/tools/driver/stardust-driver.exe"
trap 'stop_app >/dev/null 2>&1; kill $stamper 2>/dev/null' EXIT
check "the signed exe starts and shows its main window" start_app "$(dirname "$exe")"
check "the signed exe ends" stop_app

target="$work/installed"
rm -rf "$target"
target_windows=$("$wine" winepath -w "$target" 2>/dev/null | tr -d '\r')
check "the signed installer installs" "$wine" "$setup" /S "/D=$target_windows" 2>/dev/null
check "the installed stardust.exe is the signed one" cmp -s "$target/stardust.exe" "$exe"
check "the uninstaller it wrote verifies" verified "$target/uninstall.exe"
check "the signed uninstaller uninstalls" uninstall_and_wait "$target"
check "stardust.exe is removed" test ! -e "$target/stardust.exe"

# --- without a certificate: unsigned, and said; half a configuration refused
unsigned="$work/unsigned"
unsigned_release "$arch" "$build" "$unsigned" >"$work/unsigned-release.log" 2>&1
check "without a certificate the release builds" test $? = 0
check "its log says it is unsigned" grep -q "UNSIGNED" "$work/unsigned-release.log"
unsigned_setup=$(release_file "$unsigned" setup.exe)
check "its installer carries no signature" fails osslsigncode verify -in "$unsigned_setup" -CAfile "$keys/ca.pem" \
  >/dev/null 2>&1
check "its SHA256SUMS matches" bash -c "cd '$unsigned' && sha256sum --quiet -c SHA256SUMS"
env -u STARDUST_SIGN_KEY STARDUST_SIGN_CERT="$keys/signer.pem" \
  bash "$here/packaging/build-release.sh" "$arch" "$build" "$work/half" >"$work/half-release.log" 2>&1
check "a certificate without a key is refused" test $? != 0
check "the refusal names both settings" grep -q "STARDUST_SIGN_CERT and STARDUST_SIGN_KEY" "$work/half-release.log"

echo "signing tests: $passed passed, $failed failed"
[ "$failed" = 0 ]
