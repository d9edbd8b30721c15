/* The contract between the viewer and its language resource libraries
 * (libPeloraENU.so, libPeloraJPN.so, ...).
 *
 * Loading the library registers its resources with Qt's resource system (the
 * compiled-in resource data registers itself when the object is loaded and
 * unregisters when it is unloaded). Everything lives under ":/pelora/":
 *
 *   strings.txt        the string table: "<number>\t<UTF-8 text>" per line,
 *                      '#' starts a comment line; "\n", "\t", "\\" escapes
 *   menus.xml          menus 200 and 201, accelerator tables 200 and 201 and
 *                      toolbar 203
 *   bitmaps/<n>.svg    image strips: tiles of equal width side by side
 *   forms/<n>.ui       dialog and form templates for QUiLoader (from the
 *                      language's forms/ folder, else the shared one), every control
 *                      named "c<number>" after its control number: 250 to 253
 *                      About, 254 to 258 the settings pages, 260 the side
 *                      panel form (a number given here, beside the image
 *                      view's), 261 the image view form, 262 to 264 the
 *                      toolboxes
 *
 * The library's version note carries the same major and minor version as the
 * program's; the viewer refuses to start when they differ.
 */
#ifndef PELORA_RESOURCES_H
#define PELORA_RESOURCES_H

#ifdef __cplusplus
extern "C" {
#endif

/* The three-letter language code of the library ("ENU", "JPN"); a static
 * string owned by the library. Its presence marks the object as a viewer
 * resource library. */
const char* pelResourceLanguage(void);

typedef const char* (*PelResourceLanguageFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* PELORA_RESOURCES_H */
