package android.os;

import com.util.HostSettings;

/** The device's vibrator. */
public class Vibrator {
    public void vibrate(long milliseconds) {
        HostSettings.record("vibrator.vibrate " + milliseconds);
    }
}
