/*
 * Checks four small readers of outside data: the kind of capture a file name stands for, a value
 * from an INI text, a string printed in GVariant form, and the major and minor fields of a
 * Bluetooth device class. Each test calls one function on literal input, so no files, settings or
 * devices are touched and the tests share no state.
 */
#include "NotchCore/BluetoothClass.h"
#include "NotchCore/CaptureFiles.h"

#include <gtest/gtest.h>

using namespace NotchCore;

TEST(CaptureFiles, KindFromName)
{
    struct Case { const char* name; std::optional<CaptureKind> kind; };
    // The last extension decides, in either letter case, and only within the last path component,
    // so "/dir.png/file" has none. A hidden temporary file is refused even though it ends in .png.
    const Case cases[] = {
        {"Screenshot from 2026-03-02 09-00-00.png", CaptureKind::screenshot},
        {"/home/u/Pictures/Screenshots/shot.JPG", CaptureKind::screenshot},
        {"a.jpeg", CaptureKind::screenshot},
        {"Screencast from 2026-03-02.webm", CaptureKind::recording},
        {"clip.MP4", CaptureKind::recording},
        {"obs.mkv", CaptureKind::recording},
        {".goutputstream-X1Y2.png", std::nullopt},
        {"notes.txt", std::nullopt},
        {"png", std::nullopt},
        {"archive.png.part", std::nullopt},
        {"/dir.png/file", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captureKind(c.name), c.kind) << c.name;
}

TEST(CaptureFiles, IniValue)
{
    const char* spectacle =
        "[General]\nlaunchAction=UseLastUsedCapturemode\n\n"
        "[ImageSave]\n# where\nimageSaveLocation = file:///home/u/Pictures/Shots/\n"
        "[VideoSave]\nvideoSaveLocation=file:///home/u/Videos/Casts/\nimageSaveLocation=wrong\n";
    EXPECT_EQ(iniValue(spectacle, "ImageSave", "imageSaveLocation"), "file:///home/u/Pictures/Shots/");
    EXPECT_EQ(iniValue(spectacle, "VideoSave", "videoSaveLocation"), "file:///home/u/Videos/Casts/");
    // A key counts only inside its own section, and a section name must match whole: "Image" does
    // not find "ImageSave".
    EXPECT_FALSE(iniValue(spectacle, "General", "imageSaveLocation"));
    EXPECT_FALSE(iniValue(spectacle, "Image", "imageSaveLocation"));
    // When a section and key occur twice, the later value wins.
    EXPECT_EQ(iniValue("[A]\nk=1\n[A]\nk=2", "A", "k"), "2");
}

TEST(CaptureFiles, GVariantString)
{
    EXPECT_EQ(gvariantString("'file:///home/u/Shots'\n"), "file:///home/u/Shots");
    EXPECT_EQ(gvariantString("\"it's\""), "it's");
    EXPECT_EQ(gvariantString("'a\\'b'"), "a'b");
    EXPECT_EQ(gvariantString("''"), "");
    // Text without surrounding quotes, such as an error message, is no string, while an empty
    // quoted string is a valid empty value.
    EXPECT_FALSE(gvariantString("No such schema “org.gnome.gnome-screenshot”"));
    EXPECT_FALSE(gvariantString("'"));
}

TEST(BluetoothClass, MajorAndMinorFields)
{
    // 0x240404: audio/video, wearable headset. 0x002540: peripheral, keyboard.
    // 0x002580: peripheral, pointing. 0x5a020c: phone, smartphone.
    struct Case { std::uint32_t cod; int major; int minor; };
    for (const Case c : {Case{0x240404, 4, 1}, Case{0x240418, 4, 6}, Case{0x002540, 5, 0x10},
                         Case{0x002580, 5, 0x20}, Case{0x5a020c, 2, 3}, Case{0, 0, 0}}) {
        // The minor field is bits 2 to 7 and the major field bits 8 to 12. For 0x240418 the low
        // byte 0x18 shifted right by 2 gives 6, and the next byte 0x04 gives major 4.
        const auto cls = BluetoothClass::fromClassOfDevice(c.cod);
        EXPECT_EQ(cls.major, c.major) << std::hex << c.cod;
        EXPECT_EQ(cls.minor, c.minor) << std::hex << c.cod;
    }
}
