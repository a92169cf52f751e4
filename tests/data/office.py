"""A headless LibreOffice driven through UNO, for the scripts that make test fixtures.

Needs libreoffice-calc-nogui and python3-uno; run with /usr/bin/python3.
"""
import io
import os
import subprocess
import sys
import time


def plain_bytes(path, password):
    """The file's bytes, decrypted first when it has a password."""
    with open(path, "rb") as f:
        data = f.read()
    if not password:
        return data
    import msoffcrypto
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    office.load_key(password=password)
    out = io.BytesIO()
    office.decrypt(out)
    return out.getvalue()


class Office:
    """A headless LibreOffice driven through UNO."""

    def __init__(self, tmp):
        import uno
        self.uno = uno
        self.pipe = "makhzan_fixtures_%d" % os.getpid()
        profile = "file://" + os.path.join(tmp, "lo-profile")
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore",
             "-env:UserInstallation=" + profile, "--accept=pipe,name=%s;urp;" % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        context = uno.getComponentContext()
        resolver = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", context)
        for _ in range(120):
            try:
                remote = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except Exception:
                time.sleep(0.5)
        else:
            self.process.kill()
            sys.exit("LibreOffice did not start")
        self.desktop = remote.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", remote)

    def prop(self, name, value, kind=None):
        from com.sun.star.beans import PropertyValue
        p = (kind or PropertyValue)()
        p.Name = name
        p.Value = value
        return p

    def open(self, path, password=None):
        arguments = [self.prop("Hidden", True)]
        if password is not None:
            arguments.append(self.prop("Password", password))
        return self.desktop.loadComponentFromURL(self.uno.systemPathToFileUrl(path), "_blank",
                                                 0, tuple(arguments))

    def save(self, document, path, password):
        """Saves as .xlsx, encrypted with the password as the password dialog does."""
        from com.sun.star.beans import NamedValue
        uno = self.uno
        arguments = [self.prop("FilterName", "Calc MS Excel 2007 XML")]
        if password is not None:
            # A plain "Password" is ignored for xlsx; the export wants the crypto service named.
            encryption = (self.prop("OOXPassword", password, NamedValue),
                          self.prop("CryptoType", "StrongEncryptionDataSpace", NamedValue))
            arguments.append(self.prop("EncryptionData",
                                       uno.Any("[]com.sun.star.beans.NamedValue", encryption)))
        uno.invoke(document, "storeToURL",
                   (uno.systemPathToFileUrl(path),
                    uno.Any("[]com.sun.star.beans.PropertyValue", tuple(arguments))))
        document.close(True)

    def quit(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the bridge drops as the office quits
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
