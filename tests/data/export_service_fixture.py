#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stand-in for the export web service on 127.0.0.1, for tests.

Prints its port on the first line of stdout, then serves until --lifetime seconds have
passed. The plug-in name of a request picks the answer (see ANSWERS); any other name gets
the regular course: generate "received", status "in progress" twice, then "ready", then
the bytes of --result. Every request is checked (path, method, member order, the
Authorization header, the content type); a failed check is written to --violations and
answered as "rejected". Every request is also written to --requests, one line each.
"""
import argparse
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MEMBERS = {
    "/api/v1/file/generate": ["PluginName", "CompanyName", "UniqueCode", "UserId", "PluginType",
                              "OperatingSystem", "VelmoraVersion", "Vst3Data"],
    "/api/v1/file/status": ["UserId", "PluginName", "PluginType", "OperatingSystem"],
    "/api/v1/file/result": ["UserId", "PluginName", "PluginType", "OperatingSystem"],
}

GENERATE, STATUS, RESULT = MEMBERS.keys()

# plug-in name -> {path: (http code, body text[, extra headers])}
ANSWERS = {
    "gen-rejected": {GENERATE: (200, '{"status": "rejected"}')},
    "gen-update": {GENERATE: (200, '{"status": "update"}')},
    "gen-in-progress": {GENERATE: (200, '{"status": "in progress"}')},
    "gen-error": {GENERATE: (200, '{"status": "error"}')},
    "gen-error-message": {GENERATE: (200, '{"status": "error", "message": "disk full"}')},
    "gen-done": {GENERATE: (200, '{"status": "done"}')},
    "gen-not-json": {GENERATE: (200, "<html>busy</html>")},
    "gen-unknown-long": {GENERATE: (200, json.dumps({"status": "odd", "pad": "x" * 5000}))},
    "gen-redirect": {GENERATE: (307, "", {"Location": "/api/v1/file/elsewhere"})},
    "status-expired": {STATUS: (200, '{"status": "expired"}')},
    "status-missing": {STATUS: (200, '{"status": "missing"}')},
    "status-error": {STATUS: (200, '{"status": "error"}')},
    "status-error-message": {STATUS: (200, '{"status": "error", "message": "out of disk"}')},
    "status-not-json": {STATUS: (200, "Bad Gateway")},
    "result-missing": {RESULT: (404, "not here")},
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--token", required=True)
    parser.add_argument("--result", required=True)
    parser.add_argument("--requests", required=True)
    parser.add_argument("--violations", required=True)
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()

    lock = threading.Lock()
    polls = {}

    def record(path, line):
        with lock, open(path, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def answer(self, code, body, headers=None, content_type="application/json"):
            data = body if isinstance(body, bytes) else body.encode("utf-8")
            self.send_response(code)
            for key, value in (headers or {}).items():
                self.send_header(key, value)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            record(args.violations, "GET " + self.path)
            self.answer(405, '{"status": "rejected"}')

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            raw = self.rfile.read(length).decode("utf-8", "replace")
            record(args.requests, self.path + " " + raw)

            problems = []
            if self.path not in MEMBERS:
                problems.append("unknown path " + self.path)
            if self.headers.get("Authorization") != "Bearer " + args.token:
                problems.append("wrong Authorization header")
            if self.headers.get("Content-Type") != "application/json; charset=utf-8":
                problems.append("wrong Content-Type " + str(self.headers.get("Content-Type")))
            try:
                body = json.loads(raw, object_pairs_hook=list)
            except ValueError:
                body = []
                problems.append("body is no JSON")
            if self.path in MEMBERS and [k for k, _ in body] != MEMBERS[self.path]:
                problems.append("members %s" % [k for k, _ in body])
            if any(not isinstance(v, str) for _, v in body):
                problems.append("a member that is no string")

            if problems:
                record(args.violations, self.path + ": " + "; ".join(problems))
                self.answer(400, '{"status": "rejected"}')
                return

            members = dict(body)
            name = members["PluginName"]
            special = ANSWERS.get(name, {}).get(self.path)
            if special is not None:
                self.answer(*special)
            elif self.path == GENERATE:
                self.answer(200, '{"status": "received"}')
            elif self.path == STATUS:
                with lock:
                    polls[name] = polls.get(name, 0) + 1
                    count = polls[name]
                self.answer(200, '{"status": "%s"}' % ("in progress" if count <= 2 else "ready"))
            else:
                with open(args.result, "rb") as f:
                    self.answer(200, f.read(), content_type="application/octet-stream")

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    timer = threading.Timer(args.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
