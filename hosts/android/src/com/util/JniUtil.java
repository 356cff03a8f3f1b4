package com.util;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.net.HttpURLConnection;
import java.net.URL;
import java.nio.charset.StandardCharsets;

/** The host's identity and login, as the game reads them. */
public final class JniUtil {
    private JniUtil() {}

    public static String getChannel() {
        HostSettings.failIfChosen("getChannel");
        return HostSettings.get("channel", "vesko");
    }

    /** The login answer of the studio's server (JSON), or "" when there is none. */
    public static String getLoginData() {
        HostSettings.failIfChosen("getLoginData");
        if (HostSettings.get("loginData", "").equals("empty")) return "";
        return login();
    }

    /** "loginData": starts the host's login, answered later through the receiver. */
    public static boolean getStringValue(String key) {
        HostSettings.failIfChosen("getStringValue");
        if (!"loginData".equals(key)) return false;
        final boolean refuse = HostSettings.get("login", "").equals("fail");
        Thread t = new Thread(() -> {
            String answer = refuse ? "" : login();
            String data = Json.member(answer, "data");
            String code = Json.member(answer, "code");
            String message = "200".equals(code) && data != null && data.startsWith("{")
                    ? "{\"code\":200,\"logindata\":" + data + "}"
                    : "{\"code\":500}";
            JsUtil.sendToReceiver(message);
        }, "host-login");
        t.setDaemon(true);
        t.start();
        return true;
    }

    static String login() {
        String server = HostSettings.get("server", "");
        if (server.isEmpty()) return "";
        try {
            URL url = new URL(server + "mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1");
            HttpURLConnection c = (HttpURLConnection) url.openConnection();
            c.setConnectTimeout(5000);
            c.setReadTimeout(5000);
            c.setRequestProperty("Content-Type", "application/json");
            c.setRequestProperty("channel", getChannel());
            c.setRequestProperty("platform", JsUtil.PLATFORM);
            c.setRequestProperty("umid", JsUtil.UMID);
            c.setRequestProperty("uuid", JsUtil.deviceId());
            c.setRequestProperty("openid", JsUtil.deviceId());
            if (c.getResponseCode() != 200) return "";
            try (InputStream in = c.getInputStream()) {
                ByteArrayOutputStream out = new ByteArrayOutputStream();
                in.transferTo(out);
                return out.toString(StandardCharsets.UTF_8);
            } finally {
                c.disconnect();
            }
        } catch (Exception e) {
            return "";
        }
    }
}
