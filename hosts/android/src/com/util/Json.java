package com.util;

/** Just enough JSON for the host: the text of one top-level member of an object. */
final class Json {
    private Json() {}

    /** The member's value as it is written, or null when the text has no such member. */
    static String member(String text, String name) {
        if (text == null) return null;
        int i = skipSpace(text, 0);
        if (i >= text.length() || text.charAt(i) != '{') return null;
        i++;
        while (true) {
            i = skipSpace(text, i);
            if (i >= text.length() || text.charAt(i) != '"') return null;
            int keyEnd = endOfValue(text, i);
            if (keyEnd < 0) return null;
            String key = text.substring(i + 1, keyEnd - 1);
            i = skipSpace(text, keyEnd);
            if (i >= text.length() || text.charAt(i) != ':') return null;
            i = skipSpace(text, i + 1);
            int end = endOfValue(text, i);
            if (end < 0) return null;
            if (key.equals(name)) return text.substring(i, end).trim();
            i = skipSpace(text, end);
            if (i >= text.length() || text.charAt(i) != ',') return null;
            i++;
        }
    }

    private static int skipSpace(String s, int i) {
        while (i < s.length() && Character.isWhitespace(s.charAt(i))) i++;
        return i;
    }

    /** The index just past the value starting at i, or -1 when it does not end. */
    private static int endOfValue(String s, int i) {
        int depth = 0;
        boolean inString = false;
        for (int j = i; j < s.length(); j++) {
            char c = s.charAt(j);
            if (inString) {
                if (c == '\\') j++;
                else if (c == '"') {
                    inString = false;
                    if (depth == 0) return j + 1;
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                depth++;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return j;
                if (--depth == 0) return j + 1;
            } else if (c == ',' && depth == 0) {
                return j;
            }
        }
        return depth == 0 && !inString ? s.length() : -1;
    }
}
