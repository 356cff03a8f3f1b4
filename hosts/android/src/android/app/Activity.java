package android.app;

import android.content.Context;
import android.os.Vibrator;
import com.util.HostSettings;

/** The host's activity: its vibrator and its storage permission. */
public class Activity extends Context {
    private final Vibrator vibrator = new Vibrator();

    @Override
    public Object getSystemService(String name) {
        return "vibrator".equals(name) ? vibrator : null;
    }

    @Override
    public int checkSelfPermission(String permission) {
        boolean denied = "android.permission.WRITE_EXTERNAL_STORAGE".equals(permission)
                && HostSettings.get("storagePermission", "").equals("denied");
        return denied ? -1 : 0;
    }

    public void requestPermissions(String[] permissions, int requestCode) {
        for (String p : permissions) HostSettings.record("requestPermissions " + p);
    }
}
