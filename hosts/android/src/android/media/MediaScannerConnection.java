package android.media;

import android.content.Context;
import com.util.HostSettings;

/** Android's media scanner: files handed to it appear in the gallery. */
public final class MediaScannerConnection {
    public interface OnScanCompletedListener {
        void onScanCompleted(String path, Object uri);
    }

    private MediaScannerConnection() {}

    public static void scanFile(Context context, String[] paths, String[] mimeTypes,
            OnScanCompletedListener callback) {
        if (context == null) throw new NullPointerException("context");
        for (String p : paths) HostSettings.record("scanFile " + p);
    }
}
