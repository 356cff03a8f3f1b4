#!/usr/bin/env python3
"""Fills the level board of a running vesko-server with a few players, as other players'
games would have: tools/fill-leaderboard.py SERVER_URL. Each player is its own device
(uuid) of the development app, with a name and the level it has reached."""
import base64
import json
import sys
import urllib.request

# The development app's id (VKEditorConfig::UMID): the board the game reads is that app's.
UMID = "vesko_dev_app_0000000000000001"
PLAYERS = [("晴天小鹿", 38), ("Momo", 31), ("阿飞", 27), ("布丁", 24), ("Kiki", 19), ("大熊", 16),
           ("星星", 12), ("Leo", 9), ("小橙子", 7), ("Nana", 5), ("豆豆", 3)]


def main(url):
    for i, (name, level) in enumerate(PLAYERS, 1):
        scores = base64.b64encode(json.dumps({"score": level}).encode()).decode()
        body = json.dumps({"rankContents": scores, "userName": name}, ensure_ascii=False).encode()
        request = urllib.request.Request(url.rstrip("/") + "/mini/archives/saveRankArchive", data=body, headers={
            "Content-Type": "application/json", "umid": UMID, "uuid": "BoardPlayer%02d" % i,
            "openid": "board-player-%02d" % i, "channel": "wx", "platform": "1"})
        with urllib.request.urlopen(request, timeout=5) as answer:
            if json.load(answer).get("code") != 200:
                sys.exit("fill-leaderboard.py: the server refused " + name)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: tools/fill-leaderboard.py SERVER_URL")
    main(sys.argv[1])
