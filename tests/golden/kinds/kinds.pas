type
  // *** kinds.AUDIT_LOG ***
  IAUDIT_LOG = interface
  ['{GUID}']
    function Get_EVENT_TEXT: string;
    procedure Set_EVENT_TEXT(const Value: string);

    property EVENT_TEXT: string read Get_EVENT_TEXT write Set_EVENT_TEXT;
  end;

  // *** kinds.CUSTOMER ***
  ICUSTOMER = interface
  ['{GUID}']
    function Get_ID: Integer;
    procedure Set_ID(const Value: Integer);
    function Get_NAME: string;
    procedure Set_NAME(const Value: string);
    function Get_CHANGED: TDateTime;
    procedure Set_CHANGED(const Value: TDateTime);

    property ID: Integer read Get_ID write Set_ID;
    property NAME: string read Get_NAME write Set_NAME;
    property CHANGED: TDateTime read Get_CHANGED write Set_CHANGED;
  end;

  // *** kinds.ORDERS ***
  IORDERS = interface
  ['{GUID}']
    function Get_ID: Integer;
    procedure Set_ID(const Value: Integer);
    function Get_CUSTOMER_ID: Integer;
    procedure Set_CUSTOMER_ID(const Value: Integer);
    function Get_TOTAL: double;
    procedure Set_TOTAL(const Value: double);

    property ID: Integer read Get_ID write Set_ID;
    property CUSTOMER_ID: Integer read Get_CUSTOMER_ID write Set_CUSTOMER_ID;
    property TOTAL: double read Get_TOTAL write Set_TOTAL;
  end;

  // *** kinds.V_BIG_ORDERS ***
  IV_BIG_ORDERS = interface
  ['{GUID}']
    function Get_ID: Integer;
    procedure Set_ID(const Value: Integer);
    function Get_TOTAL: double;
    procedure Set_TOTAL(const Value: double);

    property ID: Integer read Get_ID write Set_ID;
    property TOTAL: double read Get_TOTAL write Set_TOTAL;
  end;
