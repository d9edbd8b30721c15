// ViewerServices: what the windows and panels use of the application, handed
// to them by reference instead of the application object: the four bound
// libraries, the settings store and the resource library. The application
// builds it once the settings store exists and keeps it alive as long as any
// window.
#pragma once

#include <string>

namespace pelora::viewer {

class CCorvel;
class CEtcetera;
class CKestra;
class CLumora;
class CProperty;
class CResourceLibrary;

struct ViewerServices {
    CEtcetera& etcetera;
    CLumora& lumora;
    CKestra& kestra;
    CCorvel& corvel;
    CProperty& property;
    const CResourceLibrary& resources;
    // The program file, whose version the metadata reports name.
    const std::string& programPath;
};

} // namespace pelora::viewer
