package com.util;

import com.vesko.player.VeskoPlayer;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.SecureRandom;
import java.util.Timer;
import java.util.TimerTask;

/** The host's adverts, values and vibration, as the game calls them. */
public final class JsUtil {
    static final String UMID = "5f3a9c21e8d47b06a1c2e390";
    static final String PLATFORM = "2";
    private static final Timer adverts = new Timer("host-adverts", true);
    private static String deviceId;

    private JsUtil() {}

    public static String getValue2(String key) {
        HostSettings.failIfChosen("getValue2");
        return "openid".equals(key) ? deviceId() : "";
    }

    public static String getHeader() {
        HostSettings.failIfChosen("getHeader");
        if (HostSettings.get("header", "").equals("empty")) return "";
        return "{\"uuid\":\"" + deviceId() + "\",\"channel\":\"" + JniUtil.getChannel() + "\",\"umid\":\"" + UMID
                + "\",\"device\":\"desktop\",\"platform\":\"" + PLATFORM + "\"}";
    }

    public static String getStringValue(String key) {
        HostSettings.failIfChosen("getStringValue");
        return HostSettings.get("value." + key, "");
    }

    public static void callAndroid(int actionCode) {
        HostSettings.failIfChosen("callAndroid");
        HostSettings.record("callAndroid " + actionCode);
    }

    public static void showResultAd(boolean show, float top) {
        HostSettings.failIfChosen("showResultAd");
        HostSettings.record("showResultAd " + show + " " + formatFloat(top));
    }

    public static void showPauseAd(boolean show, float top) {
        HostSettings.failIfChosen("showPauseAd");
        HostSettings.record("showPauseAd " + show + " " + formatFloat(top));
    }

    /** The rewarded video: it plays, and its end is reported to the receiver. */
    public static void callPay(final int actionCode) {
        HostSettings.failIfChosen("callPay");
        HostSettings.record("callPay " + actionCode);
        final int flag = HostSettings.get("reward", "").equals("closed") ? 0 : 1;
        long delay = Long.parseLong(HostSettings.get("rewardDelayMs", "1000"));
        adverts.schedule(new TimerTask() {
            @Override
            public void run() {
                sendToReceiver("{\"code\":" + actionCode + ",\"flag\":" + flag + "}");
            }
        }, delay);
    }

    public static void showSpotsAd(String json) {
        HostSettings.failIfChosen("showSpotsAd");
        HostSettings.record("showSpotsAd " + json);
    }

    public static void closeSpotsAd() {
        HostSettings.failIfChosen("closeSpotsAd");
        HostSettings.record("closeSpotsAd");
    }

    public static void Vibrate(int milliseconds) {
        HostSettings.failIfChosen("Vibrate");
        HostSettings.record("Vibrate " + milliseconds);
    }

    static void sendToReceiver(String json) {
        VeskoPlayer.SendMessage("androidReceiverObj", "ReceiverResult", json);
    }

    /** The device's identifier, kept in the host's data folder once made. */
    static synchronized String deviceId() {
        String dir = HostSettings.get("dataDir", "");
        if (deviceId != null && deviceId.startsWith(dir + ":")) return deviceId.substring(dir.length() + 1);
        String id = null;
        Path file = dir.isEmpty() ? null : Paths.get(dir, "android-host-device-id");
        try {
            if (file != null && Files.exists(file)) {
                String stored = new String(Files.readAllBytes(file), StandardCharsets.UTF_8).trim();
                if (stored.length() == 32) id = stored;
            }
        } catch (IOException e) {
            id = null;
        }
        if (id == null) {
            StringBuilder made = new StringBuilder();
            SecureRandom random = new SecureRandom();
            for (int i = 0; i < 32; i++) made.append("0123456789abcdef".charAt(random.nextInt(16)));
            id = made.toString();
            try {
                if (file != null) {
                    Files.createDirectories(file.getParent());
                    Files.write(file, id.getBytes(StandardCharsets.UTF_8));
                }
            } catch (IOException e) {
                // A host that cannot keep it makes a new one on its next start, as a fresh install does.
            }
        }
        deviceId = dir + ":" + id;
        return id;
    }

    private static String formatFloat(float value) {
        return value == Math.rint(value) ? Integer.toString((int) value) : Float.toString(value);
    }
}
