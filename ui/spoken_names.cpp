// The check boxes' accessible objects: the platform's standard one for a
// check box, with only its name changed. Role, state, default action and
// place stay the standard object's.
#include "ui/spoken_names.h"

#include <commctrl.h>
#include <ole2.h>
#include <oleacc.h>

#include <memory>
#include <string>

#include "ui/layout.h"

namespace sorelune {
namespace {

constexpr UINT_PTR kSubclassId = 1;

using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);
using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);

// A DLL of the system folder, by its full path: never one found beside the tool or in the current folder.
HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH + 16] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    lstrcpynW(path + length + 1, name, 15);  // the names below are short
    return LoadLibraryW(path);
}

template <typename Fn>
Fn FunctionOf(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Everything goes to the standard object, but the name of the control itself.
class NamedAccessible final : public IAccessible {
public:
    NamedAccessible(IAccessible* standard, std::wstring name, SysAllocStringFn sysAllocString)
        : standard_(standard), name_(std::move(name)), sysAllocString_(sysAllocString) {}

    // IUnknown: one identity, this object's, for every interface it answers.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override {
        return standard_->Invoke(id, iid, locale, flags, params, result, exception, argError);
    }

    // IAccessible
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child)) return standard_->get_accName(child, name);
        if (!name) return E_POINTER;
        *name = sysAllocString_(name_.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    STDMETHODIMP get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** dispatch) override {
        return standard_->get_accChild(child, dispatch);
    }
    STDMETHODIMP get_accValue(VARIANT child, BSTR* value) override { return standard_->get_accValue(child, value); }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override { return standard_->get_accRole(child, role); }
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override { return standard_->get_accState(child, state); }
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    STDMETHODIMP get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    STDMETHODIMP get_accSelection(VARIANT* children) override { return standard_->get_accSelection(children); }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    STDMETHODIMP accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT* child) override { return standard_->accHitTest(x, y, child); }
    STDMETHODIMP accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    STDMETHODIMP put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    STDMETHODIMP put_accValue(VARIANT child, BSTR value) override { return standard_->put_accValue(child, value); }

private:
    ~NamedAccessible() { standard_->Release(); }

    LONG references_ = 1;
    IAccessible* standard_;
    const std::wstring name_;
    const SysAllocStringFn sysAllocString_;
};

}  // namespace

// oleacc and what it answers through: COM, started on this thread, and
// oleaut32 for the name's string.
struct SpokenNames::Platform {
    HMODULE ole32 = LoadSystemLibrary(L"ole32.dll");
    HMODULE oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
    HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    const CoUninitializeFn coUninitialize = FunctionOf<CoUninitializeFn>(ole32, "CoUninitialize");
    const SysAllocStringFn sysAllocString = FunctionOf<SysAllocStringFn>(oleaut32, "SysAllocString");
    const CreateStdAccessibleObjectFn createStdAccessibleObject =
        FunctionOf<CreateStdAccessibleObjectFn>(oleacc, "CreateStdAccessibleObject");
    const LresultFromObjectFn lresultFromObject = FunctionOf<LresultFromObjectFn>(oleacc, "LresultFromObject");
    bool usable = false;  // everything loaded, and COM started here, to be ended here

    Platform() {
        const auto coInitializeEx = FunctionOf<CoInitializeExFn>(ole32, "CoInitializeEx");
        if (!coInitializeEx || !coUninitialize || !sysAllocString || !createStdAccessibleObject || !lresultFromObject) {
            return;
        }
        // The object is handed over through COM's marshalling.
        usable = SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    ~Platform() {
        // COM first: it lets go of every object handed out, whose code is in oleacc.
        if (usable) coUninitialize();
        for (HMODULE library : {oleacc, oleaut32, ole32}) {
            if (library) (void)FreeLibrary(library);  // the process goes on without it either way
        }
    }
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
};

SpokenNames::SpokenNames() = default;
SpokenNames::~SpokenNames() = default;

bool SpokenNames::Attach(HWND checkBox) {
    return SetWindowSubclass(checkBox, CheckBoxProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

LRESULT CALLBACK SpokenNames::CheckBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
    if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
        const LRESULT answer = reinterpret_cast<SpokenNames*>(self)->AnswerGetObject(hwnd, wParam);
        if (answer > 0) return answer;
    } else if (message == WM_NCDESTROY) {
        (void)RemoveWindowSubclass(hwnd, CheckBoxProc, kSubclassId);  // the control is going either way
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// A reference to the named object for the asking process, or 0: the
// control then answers as it would without the name.
LRESULT SpokenNames::AnswerGetObject(HWND checkBox, WPARAM wParam) {
    const ControlRow* row = RowOf(GetDlgCtrlID(checkBox));
    const std::wstring name = row ? SpokenNameOf(*row) : std::wstring();
    if (name.empty()) return 0;
    if (!tried_) {
        tried_ = true;
        platform_ = std::make_unique<Platform>();
    }
    if (!platform_ || !platform_->usable) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(platform_->createStdAccessibleObject(checkBox, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&standard))) ||
        !standard) {
        return 0;
    }
    NamedAccessible* named = new NamedAccessible(standard, name, platform_->sysAllocString);
    const LRESULT answer = platform_->lresultFromObject(__uuidof(IAccessible), wParam, named);
    named->Release();  // the answer holds its own reference
    return answer;
}

}  // namespace sorelune
