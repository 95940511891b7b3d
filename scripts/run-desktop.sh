#!/bin/sh
# Builds the program and starts it on the desktop with the stand-in devices.
# The device root lives in build/device-root and is kept between runs. A
# stand-in analysis service answers uploads on 127.0.0.1:18080, a stand-in
# time server sets the clock from 127.0.0.1:18123, a stand-in update server
# serves updates on 127.0.0.1:18443, a stand-in mail server takes mail on
# 127.0.0.1:18465 (TLS) and 18587 (STARTTLS) and a stand-in cloud-print
# service takes tickets on 127.0.0.1:18090. JOBS caps the parallel build jobs.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j"${JOBS:-$(nproc)}"
export PELORIN_ROOT="${PELORIN_ROOT:-$top/build/device-root}"

ini="$PELORIN_ROOT/root/CAMCFG/device.ini"
if [ ! -f "$ini" ]; then
    mkdir -p "$(dirname "$ini")"
    umask 077
    cat > "$ini" <<INI
[analysis]
us=http://127.0.0.1:18080
india=http://127.0.0.1:18080
china=http://127.0.0.1:18080
philippines=http://127.0.0.1:18080
INI
fi
# Device roots made before the time server was started here lack its entry.
if ! grep -q '^\[time\]' "$ini"; then
    printf '\n[time]\nhost=127.0.0.1\nport=18123\n' >> "$ini"
fi

mkdir -p "$PELORIN_ROOT/standin"
"$top/build/standin-root/standin/bin/analysis-service" --port 18080 \
    --record "$PELORIN_ROOT/standin/analysis.jsonl" >/dev/null 2>&1 &
service=$!
"$top/build/standin-root/standin/bin/time-server" --port 18123 >/dev/null 2>&1 &
clock=$!

# The stand-in update server (HTTPS on 127.0.0.1:18443) offers version 2.8.0
# for every region; its certificate is made once and trusted by device.ini.
updates="$PELORIN_ROOT/standin/update-server"
if [ ! -f "$updates/cert.pem" ]; then
    mkdir -p "$updates"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$updates/key.pem" -out "$updates/cert.pem" -days 3650 \
        -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1
    for region in us india china; do
        python3 "$top/standin/tools/update-server" build "$updates/www" --version 2.8.0 --region "$region"
    done
fi
if ! grep -q '^\[update\]' "$ini"; then
    cp "$updates/cert.pem" "$PELORIN_ROOT/root/CAMCFG/update-ca.pem"
    printf '\n[update]\nhost=127.0.0.1:18443\n[tls]\nca_bundle=update-ca.pem\n' >> "$ini"
fi
python3 "$top/standin/tools/update-server" serve "$updates/www" --port 18443 \
    --cert "$updates/cert.pem" --key "$updates/key.pem" >/dev/null 2>&1 &
update_service=$!

# A random secret kept owner-only in the file $1, made on the first call.
secret()
{
    if [ ! -f "$1" ]; then
        mkdir -p "$(dirname "$1")"
        (umask 077 && openssl rand -hex 16 > "$1")
    fi
    cat "$1"
}

# The stand-in mail server, with the update server's certificate (made for
# 127.0.0.1), keeps every message it takes as standin/mail/mailNNN.eml.
mail_account=screener@pelorin.test
mail_password="$PELORIN_ROOT/standin/mail-server/password"
if ! grep -q '^\[mail\]' "$ini"; then
    printf '\n[mail]\nhost=127.0.0.1\naccount=%s\npassword=%s\nssl_port=18465\nstarttls_port=18587\n' \
        "$mail_account" "$(secret "$mail_password")" >> "$ini"
fi
"$top/build/standin-root/standin/bin/mail-server" --cert "$updates/cert.pem" --key "$updates/key.pem" \
    --account "$mail_account" --password-file "$mail_password" --maildir "$PELORIN_ROOT/standin/mail" \
    --ssl-port 18465 --starttls-port 18587 >/dev/null 2>&1 &
mail_service=$!

# The stand-in cloud-print service records each ticket it takes, with whether
# its signature held, in standin/cloudprint.jsonl.
print_key="$PELORIN_ROOT/standin/cloud-print/key"
if ! grep -q '^\[cloudprint\]' "$ini"; then
    printf '\n[cloudprint]\nbase=http://127.0.0.1:18090\nmember_code=%s\nkey=%s\n' \
        "$(openssl rand -hex 16)" "$(secret "$print_key")" >> "$ini"
fi
"$top/build/standin-root/standin/bin/cloud-print" --port 18090 --key-file "$print_key" \
    --record "$PELORIN_ROOT/standin/cloudprint.jsonl" >/dev/null 2>&1 &
print_service=$!
trap 'kill "$service" "$clock" "$update_service" "$mail_service" "$print_service" 2>/dev/null || true' EXIT INT TERM

cd "$top/build"
# Text sizes as on the device's screen.
QT_FONT_DPI=72 ./pelorin -qws "$@"
