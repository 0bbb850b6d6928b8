package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ZKTrackTextTest {
    static final int RESOURCE_TEXT_STYLE = 6;
    static final int RESOURCE_TEXT_BUBBLE = 7;
    static final int RESOURCE_TEXT_ANIMATION = 8;
    static final int RESOURCE_FILTER = 9;

    TrackEdit edit;
    long m;
    final int k = TrackEdit.KIND;
    String id;

    @BeforeEach
    void build() {
        edit = new TrackEdit();
        m = edit.manager;
        id = edit.text;
        // Text tracks are made by the edit manager's native once it serves them.
        Assumptions.assumeTrue(id != null, "no text track from nCreateTextTrack");
    }

    @AfterEach
    void destroy() { edit.close(); }

    @Test
    void aTextOutsideTheBasicPlaneComesBackAsItWentIn() {
        String[] texts = {
            "plain", "caf\u00E9 \u4E2D\u6587", "smile \uD83D\uDE00 clef \uD834\uDD1E flag \uD83C\uDDEB\uD83C\uDDF7",
            "\uD83D\uDC69\u200D\uD83D\uDC67 family", "",
        };
        for (String text : texts) {
            ZKTrack.nSetContent(m, k, id, text);
            assertEquals(text, ZKTrack.nContent(m, k, id));
        }
        String font = "/fonts/\u00E9t\u00E9 \uD83D\uDD24.ttf";
        ZKTrack.nSetFontFile(m, k, id, font);
        assertEquals(font, ZKTrack.nFontFile(m, k, id));
        ZKTrack.nSetContent(m, k, id, null);
        assertEquals("", ZKTrack.nContent(m, k, id), "a null text changes nothing");
    }

    @Test
    void valuesOutOfRangeAreDroppedBeforeTheTrackSeesThem() {
        assertEquals(40f, ZKTrack.nFontSize(m, k, id));
        assertEquals(0f, ZKTrack.nStrokeWidth(m, k, id));
        assertEquals(1, ZKTrack.nStrokeStyle(m, k, id), "fill over stroke");
        for (float size : new float[] {0, -3, Float.NaN}) {
            ZKTrack.nSetFontSize(m, k, id, size);
            assertEquals(40f, ZKTrack.nFontSize(m, k, id), "size " + size);
        }
        ZKTrack.nSetFontSize(m, k, id, 24);
        assertEquals(24f, ZKTrack.nFontSize(m, k, id));

        ZKTrack.nSetStrokeWidth(m, k, id, 2);
        for (float width : new float[] {-1, Float.NaN}) {
            ZKTrack.nSetStrokeWidth(m, k, id, width);
            assertEquals(2f, ZKTrack.nStrokeWidth(m, k, id), "width " + width);
        }
        ZKTrack.nSetStrokeWidth(m, k, id, 0);
        assertEquals(0f, ZKTrack.nStrokeWidth(m, k, id), "0 turns the stroke off");

        ZKTrack.nSetTracking(m, k, id, 50);
        ZKTrack.nSetTracking(m, k, id, -1);
        assertEquals(50, ZKTrack.nTracking(m, k, id));
    }

    @Test
    void styleDirectionAlignmentAndColoursReachTheTrack() {
        ZKTrack.nSetStrokeStyle(m, k, id, 0);
        ZKTrack.nSetTextDirection(m, k, id, 1);
        ZKTrack.nSetAlignment(m, k, id, 2);
        ZKTrack.nSetFillColor(m, k, id, 1, 0, 0);
        ZKTrack.nSetStrokeColor(m, k, id, 0, 0, 1);
        assertEquals(0, ZKTrack.nStrokeStyle(m, k, id));
        assertEquals(1, ZKTrack.nTextDirection(m, k, id));
        assertEquals(2, ZKTrack.nAlignment(m, k, id));
    }

    @Test
    void aStyleAndABubbleComeFromTheirPackagesOnly() {
        assertFalse(ZKTrack.nSetTextStyle(m, k, id, TrackEdit.fixture("textbubble")));
        assertFalse(ZKTrack.nSetTextStyle(m, k, id, TrackEdit.fixture("no-such-folder")));
        assertEquals(0, ZKTrack.nStyleResource(m, k, id));
        assertTrue(ZKTrack.nSetTextStyle(m, k, id, TrackEdit.fixture("textstyle")));
        assertEquals(RESOURCE_TEXT_STYLE, ZKResource.nResourceType(ZKTrack.nStyleResource(m, k, id)));
        // The style's stroke becomes the track's own.
        assertEquals(3.5f, ZKTrack.nStrokeWidth(m, k, id), 1e-6f);
        assertEquals(0, ZKTrack.nStrokeStyle(m, k, id), "the style draws its stroke over the fill");
        ZKTrack.nResetTextStyle(m, k, id);
        assertEquals(0, ZKTrack.nStyleResource(m, k, id));
        assertEquals(0f, ZKTrack.nStrokeWidth(m, k, id));
        assertEquals(1, ZKTrack.nStrokeStyle(m, k, id));

        assertFalse(ZKTrack.nSetBubble(m, k, id, TrackEdit.fixture("textstyle")));
        assertEquals(0, ZKTrack.nBubbleResource(m, k, id));
        assertTrue(ZKTrack.nSetBubble(m, k, id, TrackEdit.fixture("textbubble")));
        assertEquals(RESOURCE_TEXT_BUBBLE, ZKResource.nResourceType(ZKTrack.nBubbleResource(m, k, id)));
        ZKTrack.nRemoveBubble(m, k, id);
        assertEquals(0, ZKTrack.nBubbleResource(m, k, id));
    }

    @Test
    void textAnimationsAreAddedFoundAndRemovedOnTheTextTrack() {
        assertNull(ZKTrack.nGetTextAnimations(m, k, id));
        assertEquals(0, ZKTrack.nAddTextAnimation(m, k, id, TrackEdit.fixture("filter"), -1));
        long animation = ZKTrack.nAddTextAnimation(m, k, id, TrackEdit.fixture("textanim"), -1);
        assertNotEquals(0, animation);
        assertEquals(ZKEffect.TYPE_TEXT_ANIMATION, ZKEffect.nEffectType(animation));
        String animationId = ZKEffect.nGetEffectId(animation);
        assertEquals(animation, ZKTrack.nGetTextAnimation(m, k, id, animationId));
        assertEquals(animation, ZKEffect.nGetNativeEffect(m, id, animationId, ZKEffect.TYPE_TEXT_ANIMATION));
        assertEquals(0, ZKEffect.nGetNativeEffect(m, edit.picture, animationId, ZKEffect.TYPE_TEXT_ANIMATION));
        assertEquals(RESOURCE_TEXT_ANIMATION, ZKResource.nResourceType(ZKEffect.nTextAnimationResource(animation)));
        ZKEffectTest.exchangesOnlyItsOwnResourceType(animation, "textanim", RESOURCE_TEXT_ANIMATION,
                                                     ZKEffect::nSetTextAnimationResource);

        long copy = ZKTrack.nAddTextAnimationByCopy(m, k, id, animation, 0);
        assertNotEquals(0, copy);
        assertEquals(0, ZKTrack.nAddTextAnimationByCopy(m, k, id, 0, 0));
        assertEquals(2, ZKTrack.nNumTextAnimations(m, k, id));
        assertEquals(copy, ZKTrack.nGetTextAnimations(m, k, id)[0], "index 0 goes in front");
        assertTrue(ZKTrack.nRemoveTextAnimation(m, k, id, animationId));
        assertFalse(ZKTrack.nRemoveTextAnimation(m, k, id, animationId));
        assertEquals(1, ZKTrack.nNumTextAnimations(m, k, id));
    }

    @Test
    void aTextTrackRefusesTheEffectsOfPictures() {
        assertEquals(0, ZKTrack.nAddFilter(m, k, id, TrackEdit.fixture("filter"), 1.0, -1));
        assertEquals(0, ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.CHROMA_KEY, 1.0, -1));
        assertEquals(0, ZKTrack.nNumFilters(m, k, id));
        assertTrue(ZKMediaTrack.nIsStaticImage(m, k, id), "not a media track");
        assertNotEquals(0, ZKTrack.nAddTrackAnimation(m, k, id, TrackEdit.fixture("trackanim"), 1.0, -1));
    }
}
