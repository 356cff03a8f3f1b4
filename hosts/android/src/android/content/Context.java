package android.content;

/** The part of Android's context that the game reaches: services and permissions. */
public abstract class Context {
    public abstract Object getSystemService(String name);

    public abstract int checkSelfPermission(String permission);
}
