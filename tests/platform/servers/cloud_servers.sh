#!/usr/bin/env bash
# Starts (or stops) the test's cloud database servers on loopback, under DIR:
#   nginx serving a generated tree (DIR/www/db), as the current user with its own prefix, and
#   the misbehaving server. Their ports go to DIR/nginx.port and DIR/misbehaving.port.
# usage: cloud_servers.sh start|stop DIR ASSETS_DIR
set -euo pipefail
cmd="$1"
dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"

stop() {
  if [ -f "$dir/nginx.pid" ]; then kill "$(cat "$dir/nginx.pid")" 2>/dev/null || true; fi
  if [ -f "$dir/misbehaving.pid" ]; then kill "$(cat "$dir/misbehaving.pid")" 2>/dev/null || true; fi
  rm -f "$dir/nginx.pid" "$dir/misbehaving.pid" "$dir/nginx.port" "$dir/misbehaving.port"
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi
assets="$3"
stop
mkdir -p "$dir/www/db/addtype" "$dir/www/db/adconfig" "$dir/www/db/images" "$dir/tmp" "$dir/logs"

# The tree: 5 promoted games, 3 offered, an interval of 45 s stored as text.
echo 5 >"$dir/www/db/addtype/native.json"
echo 3 >"$dir/www/db/addtype/numofads.json"
echo '"45"' >"$dir/www/db/adconfig/glimvat.json"
for i in 1 2 3 4 5; do
  cat >"$dir/www/db/native$i.json" <<JSON
{"m_Name": "Served Game $i", "m_Color": "#3366cc", "m_Description": "Record $i from nginx.",
 "m_AndroidUrl": "https://example.org/store/apps/details?id=org.example.g$i",
 "m_PackageID": "org.example.g$i", "m_ImageUrls": "images/game$i.png", "m_ChanceWeight": $i}
JSON
done
i=1
for f in "$assets"/cloud/images/*.png; do
  [ -f "$f" ] || continue
  cp "$f" "$dir/www/db/images/game$i.png"
  i=$((i + 1))
done

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user $(id -un);"
cat >"$dir/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/logs/error.log;
events { worker_connections 512; }
http {
  access_log off;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  types { application/json json; image/png png; }
  server {
    listen 127.0.0.1:$port;
    root $dir/www;
  }
}
CONF
/usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" 2>>"$dir/logs/start.log"
echo "$port" >"$dir/nginx.port"

python3 "$here/misbehaving_server.py" "$dir/misbehaving.port.tmp" >>"$dir/logs/misbehaving.log" 2>&1 &
echo $! >"$dir/misbehaving.pid"
for _ in $(seq 100); do
  [ -s "$dir/misbehaving.port.tmp" ] && break
  sleep 0.05
done
mv "$dir/misbehaving.port.tmp" "$dir/misbehaving.port"
# nginx writes its pid once it listens.
for _ in $(seq 100); do
  [ -s "$dir/nginx.pid" ] && break
  sleep 0.05
done
[ -s "$dir/nginx.pid" ] || { echo "nginx did not start"; cat "$dir/logs/error.log"; exit 1; }
