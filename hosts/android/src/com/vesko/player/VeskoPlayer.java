package com.vesko.player;

import android.app.Activity;

/** The engine's player class of an Android build: the activity, and messages to the game. */
public final class VeskoPlayer {
    public static Activity currentActivity = new Activity();

    private VeskoPlayer() {}

    /** Delivers `message` to `method` of the scene object `objectName`, on the game's main thread. */
    public static native void SendMessage(String objectName, String method, String message);
}
