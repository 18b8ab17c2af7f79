#!/usr/bin/env bash
# A throw-away self-signed code-signing certificate for the signing tests: DIR/certificate.pem
# (what a verifier trusts) and DIR/certificate.pfx (what package.sh --sign takes), whose password
# it prints.
#
#   make_test_certificate.sh DIR
set -euo pipefail
dir=$1
password=test-only
mkdir -p "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=ZarnekStyle test publisher" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$dir/key.pem" -out "$dir/certificate.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$dir/key.pem" -in "$dir/certificate.pem" -passout "pass:$password" \
  -out "$dir/certificate.pfx"
rm "$dir/key.pem"
echo "$password"
