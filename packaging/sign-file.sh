#!/usr/bin/env bash
# Signs one Windows executable in place with Authenticode (osslsigncode, SHA-256), taking the
# code-signing certificate and key from the environment:
#   STARDUST_SIGN_CERT            certificate file (PEM or DER; with its chain, PEM)
#   STARDUST_SIGN_KEY             private key file (PEM or DER)
#   STARDUST_SIGN_PASS_FILE       optional: file holding the key's password
#   STARDUST_SIGN_TIMESTAMP_URL   optional: RFC 3161 time-stamp server (the signature then
#                                 stays valid after the certificate expires)
#   packaging/sign-file.sh FILE
# Run by build-release.sh for stardust.exe, and by makensis for the uninstaller and the
# installer. Prints nothing secret: neither the password nor the key's content.
set -euo pipefail
[ $# = 1 ] || { echo "usage: $0 FILE" >&2; exit 2; }
file=$1
: "${STARDUST_SIGN_CERT:?}" "${STARDUST_SIGN_KEY:?}"
args=(sign -h sha256 -n "Stardust Assistant" -certs "$STARDUST_SIGN_CERT" -key "$STARDUST_SIGN_KEY")
if [ -n "${STARDUST_SIGN_PASS_FILE:-}" ]; then
  args+=(-readpass "$STARDUST_SIGN_PASS_FILE")
fi
if [ -n "${STARDUST_SIGN_TIMESTAMP_URL:-}" ]; then
  args+=(-ts "$STARDUST_SIGN_TIMESTAMP_URL")
fi
signed="$file.signing"
rm -f "$signed"
if ! osslsigncode "${args[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
  echo "sign-file: signing $(basename "$file") failed:" >&2
  cat "$signed.log" >&2
  rm -f "$signed" "$signed.log"
  exit 1
fi
rm -f "$signed.log"
mv -f "$signed" "$file"
echo "signed: $(basename "$file")"
