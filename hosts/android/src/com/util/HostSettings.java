package com.util;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentHashMap;

/**
 * What the stand-in host is set up with (its server, data folder and channel) and which
 * answers it gives, chosen by the launcher or a test before the game asks; and the record
 * of what the game asked of it, one line a call.
 *
 * <p>Keys: "server" (base URL of the SDK API), "dataDir", "channel"; "reward" = "closed"
 * (a video closed early), "throw" = comma list of host methods that throw, "header" =
 * "empty", "loginData" = "empty", "login" = "fail", "storagePermission" = "denied",
 * "rewardDelayMs".
 */
public final class HostSettings {
    private static final ConcurrentHashMap<String, String> values = new ConcurrentHashMap<>();
    private static final List<String> record = new ArrayList<>();

    private HostSettings() {}

    public static void set(String key, String value) {
        values.put(key, value == null ? "" : value);
    }

    public static String get(String key, String fallback) {
        return values.getOrDefault(key, fallback);
    }

    public static void record(String line) {
        synchronized (record) {
            // A long session vibrates at every shot: only the latest calls are kept.
            if (record.size() >= 1000) record.remove(0);
            record.add(line);
        }
    }

    /** The calls recorded since the last take, one a line. */
    public static String takeRecord() {
        StringBuilder text = new StringBuilder();
        synchronized (record) {
            for (String line : record) text.append(line).append('\n');
            record.clear();
        }
        return text.toString();
    }

    /** Throws as a failing host does when the method is listed under "throw". */
    static void failIfChosen(String method) {
        for (String name : get("throw", "").split(",")) {
            if (name.equals(method)) throw new IllegalStateException("host failure in " + method);
        }
    }
}
