// The scripting shell on Windows: the Windows Script Host's "WScript.Shell"
// automation object, reached by late binding through IDispatch, so that
// nothing of it is needed at build time.

#include "platform/ScriptingShell.h"

#include "platform/Error.h"
#include "platform/win32/Ole32.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"

#include <oleauto.h>

#include <utility>

namespace trevnik::platform {
namespace {

// The library comes first because the members are set up in the order they stand: the function
// pointers are looked up in it. They stay valid while it is loaded.
struct Automation {
    win32::SystemLibrary oleaut32{L"oleaut32.dll"};
    decltype(&SysAllocString) sysAllocString = oleaut32.function<decltype(SysAllocString)>("SysAllocString");
    decltype(&SysFreeString) sysFreeString = oleaut32.function<decltype(SysFreeString)>("SysFreeString");
    decltype(&SysStringLen) sysStringLen = oleaut32.function<decltype(SysStringLen)>("SysStringLen");
    decltype(&VariantInit) variantInit = oleaut32.function<decltype(VariantInit)>("VariantInit");
    decltype(&VariantClear) variantClear = oleaut32.function<decltype(VariantClear)>("VariantClear");
};

// Loaded when the first shell is made, not at start-up, and kept for the
// run: the shell's strings and variants come from oleaut32 and may outlive
// any one shell. Throws only on the first call, which a WshShell makes.
const Automation& automation()
{
    static const Automation loaded;
    return loaded;
}

// Copies the text and leaves the BSTR with its owner. A null BSTR counts as an empty string, by
// COM's convention, and the length comes from the BSTR itself rather than from a search for a NUL.
std::string utf8(BSTR text)
{
    return text ? win32::utf8Text(std::wstring_view(text, automation().sysStringLen(text))) : std::string();
}

// The code is added in hexadecimal even when the system has words for it: E_FAIL without a message
// reads "error 0x80004005". Its ten characters and the NUL fit the buffer of 16.
std::string systemReason(HRESULT result)
{
    const std::string message = win32::systemMessage(static_cast<DWORD>(result));
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    if (message.empty())
        return std::string("error ") + code;
    return message + " (" + code + ")";
}

[[noreturn]] void fail(const std::string& what, HRESULT result)
{
    throw Error(ErrorKind::FileIo, what + ": " + systemReason(result));
}

// Owns one BSTR for the length of a call. Copying is barred because two owners would free the same
// string twice.
class Bstr {
public:
    explicit Bstr(const std::string& text) : m_value(automation().sysAllocString(win32::wideText(text).c_str()))
    {
        // A null here means the allocation failed. Passed on, it would reach the shell as an empty
        // string.
        if (!m_value)
            fail("Cannot pass '" + text + "' to the scripting shell", E_OUTOFMEMORY);
    }
    ~Bstr() { automation().sysFreeString(m_value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const noexcept { return m_value; }
    // An argument that borrows the string: valid while this lives, and not
    // to be cleared.
    VARIANT argument() const
    {
        VARIANT argument;
        automation().variantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = m_value;
        return argument;
    }

private:
    BSTR m_value = nullptr;
};

// Holds a result that a call fills in. Clearing it frees the string or releases the object still
// inside, so whatever is to outlive it must be copied or taken out first.
class Variant {
public:
    Variant() { automation().variantInit(&m_value); }
    ~Variant() { automation().variantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() noexcept { return &m_value; }
    const VARIANT& value() const noexcept { return m_value; }

private:
    VARIANT m_value;
};

// An automation object, released when this goes.
class Dispatch {
public:
    Dispatch() = default;
    // Takes over the caller's reference without an AddRef, so the caller must not release it as
    // well.
    explicit Dispatch(IDispatch* object) noexcept : m_object(object) {}
    ~Dispatch()
    {
        if (m_object)
            m_object->Release();
    }
    Dispatch(Dispatch&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Dispatch& operator=(Dispatch&& other) noexcept
    {
        // The object held before goes to `other` and is released when that is destroyed.
        std::swap(m_object, other.m_object);
        return *this;
    }
    IDispatch* get() const noexcept { return m_object; }

    // Invokes a member by name with `count` arguments, given in their
    // order; the result goes to `result` when it is not null.
    void invoke(const wchar_t* name, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) const
    {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        const std::string member = win32::utf8Text(name);
        // Late binding: the name is turned into the object's own number for the member at run
        // time, so a misspelt name shows up here as an error and not at build time.
        HRESULT status = m_object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(status))
            fail("The scripting shell has no '" + member + "'", status);
        invokeId(id, member, flags, arguments, count, result);
    }

    // Takes at most two arguments, the room in `reversed`. The copies made there are shallow and
    // are not cleared here, so whatever they point to stays the caller's and must live until the
    // call returns.
    void invokeId(DISPID id, const std::string& member, WORD flags, VARIANT* arguments, UINT count,
                  VARIANT* result) const
    {
        // IDispatch takes the arguments last first.
        VARIANT reversed[2];
        // With two arguments, reversed[0] gets arguments[1] and reversed[1] gets arguments[0].
        for (UINT i = 0; i < count; ++i)
            reversed[i] = arguments[count - 1 - i];
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{};
        parameters.rgvarg = count ? reversed : nullptr;
        parameters.cArgs = count;
        // Setting a property requires the new value to be marked as a named argument,
        // DISPID_PROPERTYPUT. It is the last argument, hence first in the reversed array, where
        // named arguments belong.
        if (flags & DISPATCH_PROPERTYPUT) {
            parameters.rgdispidNamedArgs = &named;
            parameters.cNamedArgs = 1;
        }
        EXCEPINFO exception{};
        UINT wrongArgument = 0;
        const HRESULT status =
            m_object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result, &exception, &wrongArgument);
        if (status == DISP_E_EXCEPTION) {
            // The three strings are the caller's to free. The description is copied before that,
            // and the freeing comes before either throw.
            std::string reason = utf8(exception.bstrDescription);
            // An object may leave scode at zero and report through wCode instead; E_FAIL then
            // stands in, so that the error does not read as a success.
            const HRESULT code = exception.scode ? exception.scode : E_FAIL;
            automation().sysFreeString(exception.bstrSource);
            automation().sysFreeString(exception.bstrDescription);
            automation().sysFreeString(exception.bstrHelpFile);
            if (reason.empty())
                fail("The scripting shell's '" + member + "' failed", code);
            throw Error(ErrorKind::FileIo, "The scripting shell's '" + member + "' failed: " + reason);
        }
        if (FAILED(status))
            fail("The scripting shell's '" + member + "' failed", status);
    }

    void putText(const wchar_t* name, const std::string& text) const
    {
        const Bstr value(text);
        // Borrows from `value`, which lives until the call has returned.
        VARIANT argument = value.argument();
        invoke(name, DISPATCH_PROPERTYPUT, &argument, 1, nullptr);
    }

    void putNumber(const wchar_t* name, int number) const
    {
        VARIANT argument;
        automation().variantInit(&argument);
        argument.vt = VT_I4;
        argument.lVal = number;
        invoke(name, DISPATCH_PROPERTYPUT, &argument, 1, nullptr);
    }

private:
    IDispatch* m_object = nullptr;
};

// Moves the object out of a call's result. When the result is something else this throws, and the
// variant still clears what it holds.
Dispatch takeObject(Variant& result, const std::string& member)
{
    VARIANT& value = *result.get();
    if (value.vt != VT_DISPATCH || !value.pdispVal)
        throw Error(ErrorKind::FileIo, "The scripting shell's '" + member + "' gave no object");
    // The object now belongs to the Dispatch, not to the variant.
    IDispatch* object = value.pdispVal;
    // Emptied so that the variant's destructor does not release the reference that the Dispatch
    // now owns.
    value.vt = VT_EMPTY;
    value.pdispVal = nullptr;
    return Dispatch(object);
}

// Shares the shell's apartment, so a shortcut can outlive the shell that made it. The last holder
// must go on the thread that made the shell, because CoUninitialize acts on the calling thread.
class WshShortcut final : public Shortcut {
public:
    WshShortcut(std::shared_ptr<win32::ComApartment> apartment, Dispatch object, std::string path)
        : m_apartment(std::move(apartment)), m_object(std::move(object)), m_path(std::move(path))
    {
    }

    void setDescription(const std::string& text) override { m_object.putText(L"Description", text); }
    void setTargetPath(const std::string& path) override { m_object.putText(L"TargetPath", path); }
    void setWindowStyle(int style) override { m_object.putNumber(L"WindowStyle", style); }
    void setWorkingDirectory(const std::string& path) override { m_object.putText(L"WorkingDirectory", path); }

    void save() override
    {
        // The setters change the object in memory; Save writes the file. The inner error names
        // just the member, so the path is added here.
        try {
            m_object.invoke(L"Save", DISPATCH_METHOD, nullptr, 0, nullptr);
        } catch (const Error& error) {
            throw Error(ErrorKind::FileIo, "Cannot save '" + m_path + "': " + error.what());
        }
    }

private:
    // Declared first, so that it goes last: the object is released before
    // its apartment is left.
    std::shared_ptr<win32::ComApartment> m_apartment;
    Dispatch m_object;
    std::string m_path;
};

class WshShell final : public ScriptingShell {
public:
    WshShell()
    {
        // Loaded with the shell, so that a missing oleaut32 fails its making,
        // not some later call.
        automation();
        // Must come before the COM calls below, which need the thread to be in an apartment.
        m_apartment = std::make_shared<win32::ComApartment>(COINIT_APARTMENTTHREADED);
        // A thread already in another kind of apartment passes this test and goes on in that one.
        if (!m_apartment->usable())
            fail("Cannot start the scripting shell", m_apartment->result());
        CLSID id{};
        // The class is looked up by its registered name, so the lookup fails where the script host
        // is not registered.
        HRESULT status = win32::ole32().clsidFromProgId(L"WScript.Shell", &id);
        if (FAILED(status))
            fail("Cannot find the scripting shell \"WScript.Shell\"", status);
        IDispatch* object = nullptr;
        status = win32::ole32().coCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                                 __uuidof(IDispatch), reinterpret_cast<void**>(&object));
        if (FAILED(status))
            fail("Cannot create the scripting shell \"WScript.Shell\"", status);
        // The members are destroyed in reverse order, so the object is released before this shell
        // gives up its share of the apartment.
        m_object = Dispatch(object);
    }

    std::string specialFolders(const std::string& name) override
    {
        // SpecialFolders is a collection; its default member Item takes the
        // folder's name.
        Variant collection;
        m_object.invoke(L"SpecialFolders", DISPATCH_PROPERTYGET, nullptr, 0, collection.get());
        const Dispatch folders = takeObject(collection, "SpecialFolders");

        const Bstr key(name);
        VARIANT argument = key.argument();
        Variant path;
        // DISPID_VALUE is the default member, so no name lookup is needed. Both flags are given
        // because an object may offer that member as a method or as a property.
        folders.invokeId(DISPID_VALUE, "SpecialFolders", DISPATCH_METHOD | DISPATCH_PROPERTYGET, &argument, 1,
                         path.get());
        if (path.value().vt != VT_BSTR)
            throw Error(ErrorKind::FileIo, "The scripting shell names no folder '" + name + "'");
        // The text is copied before `path` is cleared on return.
        return utf8(path.value().bstrVal);
    }

    std::unique_ptr<Shortcut> createShortcut(const std::string& path) override
    {
        const Bstr file(path);
        VARIANT argument = file.argument();
        Variant result;
        m_object.invoke(L"CreateShortcut", DISPATCH_METHOD, &argument, 1, result.get());
        // Makes the shortcut object alone; the file at `path` is not written until save().
        return std::make_unique<WshShortcut>(m_apartment, takeObject(result, "CreateShortcut"), path);
    }

    std::string extension() const override { return ".lnk"; }

private:
    std::shared_ptr<win32::ComApartment> m_apartment;
    Dispatch m_object;
};

}  // namespace

std::unique_ptr<ScriptingShell> createScriptingShell()
{
    return std::make_unique<WshShell>();
}

}  // namespace trevnik::platform
