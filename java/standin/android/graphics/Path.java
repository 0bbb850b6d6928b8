package android.graphics;

import java.util.ArrayList;
import java.util.List;

/**
 * Stands in for the platform's Path on the desktop: it keeps the calls it
 * receives, in order, so that what the library drew can be read back.
 */
public class Path {
    /** One call: its name and its arguments. */
    public static final class Op {
        public final String name;
        public final float[] args;

        Op(String name, float... args) {
            this.name = name;
            this.args = args;
        }

        @Override
        public String toString() {
            return name + java.util.Arrays.toString(args);
        }
    }

    private final List<Op> ops = new ArrayList<>();

    public void moveTo(float x, float y) { ops.add(new Op("moveTo", x, y)); }
    public void lineTo(float x, float y) { ops.add(new Op("lineTo", x, y)); }
    public void cubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
        ops.add(new Op("cubicTo", x1, y1, x2, y2, x3, y3));
    }
    public void close() { ops.add(new Op("close")); }
    public void reset() { ops.clear(); }

    public List<Op> ops() { return ops; }
}
