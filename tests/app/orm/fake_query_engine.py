#!/usr/bin/python3
# A recording stand-in for the query engine: logs its start (arguments and environment) and every
# request to FAKE_ENGINE_RECORD, and answers POST / with the replies in FAKE_ENGINE_REPLIES
# (a JSON list of {"status", "body"}, {"status", "raw"} for a body sent as the text given,
# {"stall": true} for a request that is never answered, or {"exit": true} for an engine that dies
# with the request, once per record file; the last one repeats). FAKE_ENGINE_ANNOUNCE_PORT names
# another port in the start-up line; FAKE_ENGINE_PORT_TAKEN makes the first start find its port held
# by another program.
import json, os, sys, threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

args = sys.argv[1:]
port = int(args[args.index("--port") + 1])
record = os.environ["FAKE_ENGINE_RECORD"]
replies = json.load(open(os.environ["FAKE_ENGINE_REPLIES"])) if os.environ.get("FAKE_ENGINE_REPLIES") else [{"status": 200, "body": {"data": {}}}]
lock = threading.Lock()

def log(entry):
    with lock, open(record, "a") as f:
        f.write(json.dumps(entry) + "\n")

log({"start": {"args": args, "env": {k: os.environ.get(k) for k in
    ("PRISMA_DML", "OVERWRITE_DATASOURCES", "RUST_LOG", "RUST_BACKTRACE", "ENGINE_TOKEN")}}})

if os.environ.get("FAKE_ENGINE_PORT_TAKEN") and not os.path.exists(record + ".taken"):
    open(record + ".taken", "w").close()
    print(json.dumps({"level": "ERROR", "target": "fake", "timestamp": "", "fields": {
        "message": "Could not listen on the requested port", "port": str(port)}}), flush=True)
    sys.exit(1)

class Handler(BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        body = b'{"status":"ok"}'
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers(); self.wfile.write(body)
    def do_POST(self):
        data = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        log({"request": json.loads(data), "authorization": self.headers.get("Authorization")})
        with lock:
            reply = replies.pop(0) if len(replies) > 1 else replies[0]
        if reply.get("exit"):
            if not os.path.exists(record + ".exited"):
                open(record + ".exited", "w").close()
                os._exit(1)
            with lock:
                reply = replies.pop(0) if len(replies) > 1 else replies[0]
        if reply.get("stall"):
            threading.Event().wait()
        if "raw" in reply:
            body = reply["raw"].encode()
        else:
            body = b"" if reply.get("body") is None else json.dumps(reply["body"]).encode()
        self.send_response(reply.get("status", 200)); self.send_header("Content-Length", str(len(body))); self.end_headers()
        self.wfile.write(body)

server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
announced = os.environ.get("FAKE_ENGINE_ANNOUNCE_PORT", str(port))
print(json.dumps({"level": "INFO", "target": "fake", "timestamp": "", "fields": {
    "message": "Started query engine http server on http://127.0.0.1:" + announced, "port": announced}}), flush=True)
sys.stdin.read()
