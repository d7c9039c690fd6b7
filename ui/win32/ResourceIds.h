/* The resources of Trevnik.exe that the Win32 toolkit reads. Plain C
   preprocessor only: the resource compiler includes this file too. */
#ifndef TREVNIK_PLATFORM_WIN32_RESOURCES_H
#define TREVNIK_PLATFORM_WIN32_RESOURCES_H

/* The program's icon: icon group 1 holding the 200 x 200 image of
   assets/icon.ico as a PNG, icon 30001, and that image shrunk to the sizes of a
   window's icons, 16 to 64 pixels, icons 30002 upward. Every window that
   names an icon in its layout shows this one. */
#define TREVNIK_ICON_GROUP 1
#define TREVNIK_ICON_IMAGE 30001

/* The pictures of the layouts (the pointer's included) are RCDATA resources
   named as the layout names them, in capitals ("MOB.JPG"), decoded at build
   time into a BITMAPINFOHEADER of a top-down BI_RGB bitmap followed by its
   rows, each padded to whole 32-bit words: an opaque picture of at most 256
   colours in 8 bits after its colour table, any other opaque one in 24 bits
   of blue, green and red, one with transparency in 32 bits of blue, green,
   red and straight (not premultiplied) alpha. */

/* TrueType files that stand in for faces that Windows does not ship; the
   toolkit registers them for its own process where the named face is not
   installed. Any name; the type is this one. A number, so that they come
   after every numbered type in the resource section, apart from the data
   that every start reads, and are read from the file only when registered. */
#define TREVNIK_FONT_TYPE 300

#endif
