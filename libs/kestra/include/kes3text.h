/* The contract between the metadata library and its text libraries
 * (libkes3Enu.so, libkes3Jpn.so, ...). kesInitialize loads a text library by
 * the file name the viewer passes and binds these two functions by name.
 *
 * Texts are UTF-8, owned by the text library and valid while it stays loaded;
 * the metadata library copies what it keeps.
 */
#ifndef KES3TEXT_H
#define KES3TEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The string with the given 16-bit identifier: a tag's display name under its
 * tag number, a value wording under 0xFED8..0xFFF0, 0xFFF9, 0xFFFA, or a GPS
 * coordinate label under 0xFFFD..0xFFFF. NULL when the library has no such
 * string (the caller then falls back as it would for a missing resource). */
const char* kes3GetString(uint32_t id);

/* The raw bytes of a resource of the given type and number, its length in
 * *size. The report templates are type "HTML_FORM", numbers 64000 (short form)
 * and 64001 (long form): eleven consecutive NUL-terminated parts each. NULL
 * (and *size untouched) when there is no such resource. */
const void* kes3GetResource(const char* type, uint32_t id, uint32_t* size);

typedef const char* (*Kes3GetStringFn)(uint32_t id);
typedef const void* (*Kes3GetResourceFn)(const char* type, uint32_t id, uint32_t* size);

#ifdef __cplusplus
}
#endif

#endif /* KES3TEXT_H */
