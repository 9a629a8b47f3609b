type
  // *** employee.COUNTRY ***
  ICOUNTRY = interface
  ['{GUID}']
    function Get_COUNTRY: string;
    procedure Set_COUNTRY(const Value: string);
    function Get_CURRENCY: string;
    procedure Set_CURRENCY(const Value: string);

    property COUNTRY: string read Get_COUNTRY write Set_COUNTRY;
    property CURRENCY: string read Get_CURRENCY write Set_CURRENCY;
  end;

  // *** employee.CUSTOMER ***
  ICUSTOMER = interface
  ['{GUID}']
    function Get_CUST_NO: Integer;
    procedure Set_CUST_NO(const Value: Integer);
    function Get_CUSTOMER: string;
    procedure Set_CUSTOMER(const Value: string);
    function Get_CONTACT_FIRST: string;
    procedure Set_CONTACT_FIRST(const Value: string);
    function Get_CONTACT_LAST: string;
    procedure Set_CONTACT_LAST(const Value: string);
    function Get_PHONE_NO: string;
    procedure Set_PHONE_NO(const Value: string);
    function Get_ADDRESS_LINE1: string;
    procedure Set_ADDRESS_LINE1(const Value: string);
    function Get_ADDRESS_LINE2: string;
    procedure Set_ADDRESS_LINE2(const Value: string);
    function Get_CITY: string;
    procedure Set_CITY(const Value: string);
    function Get_STATE_PROVINCE: string;
    procedure Set_STATE_PROVINCE(const Value: string);
    function Get_COUNTRY: string;
    procedure Set_COUNTRY(const Value: string);
    function Get_POSTAL_CODE: string;
    procedure Set_POSTAL_CODE(const Value: string);
    function Get_ON_HOLD: string;
    procedure Set_ON_HOLD(const Value: string);

    property CUST_NO: Integer read Get_CUST_NO write Set_CUST_NO;
    property CUSTOMER: string read Get_CUSTOMER write Set_CUSTOMER;
    property CONTACT_FIRST: string read Get_CONTACT_FIRST write Set_CONTACT_FIRST;
    property CONTACT_LAST: string read Get_CONTACT_LAST write Set_CONTACT_LAST;
    property PHONE_NO: string read Get_PHONE_NO write Set_PHONE_NO;
    property ADDRESS_LINE1: string read Get_ADDRESS_LINE1 write Set_ADDRESS_LINE1;
    property ADDRESS_LINE2: string read Get_ADDRESS_LINE2 write Set_ADDRESS_LINE2;
    property CITY: string read Get_CITY write Set_CITY;
    property STATE_PROVINCE: string read Get_STATE_PROVINCE write Set_STATE_PROVINCE;
    property COUNTRY: string read Get_COUNTRY write Set_COUNTRY;
    property POSTAL_CODE: string read Get_POSTAL_CODE write Set_POSTAL_CODE;
    property ON_HOLD: string read Get_ON_HOLD write Set_ON_HOLD;
  end;

  // *** employee.DEPARTMENT ***
  IDEPARTMENT = interface
  ['{GUID}']
    function Get_DEPT_NO: string;
    procedure Set_DEPT_NO(const Value: string);
    function Get_DEPARTMENT: string;
    procedure Set_DEPARTMENT(const Value: string);
    function Get_HEAD_DEPT: string;
    procedure Set_HEAD_DEPT(const Value: string);
    function Get_MNGR_NO: SmallInt;
    procedure Set_MNGR_NO(const Value: SmallInt);
    function Get_BUDGET: double;
    procedure Set_BUDGET(const Value: double);
    function Get_LOCATION: string;
    procedure Set_LOCATION(const Value: string);
    function Get_PHONE_NO: string;
    procedure Set_PHONE_NO(const Value: string);

    property DEPT_NO: string read Get_DEPT_NO write Set_DEPT_NO;
    property DEPARTMENT: string read Get_DEPARTMENT write Set_DEPARTMENT;
    property HEAD_DEPT: string read Get_HEAD_DEPT write Set_HEAD_DEPT;
    property MNGR_NO: SmallInt read Get_MNGR_NO write Set_MNGR_NO;
    property BUDGET: double read Get_BUDGET write Set_BUDGET;
    property LOCATION: string read Get_LOCATION write Set_LOCATION;
    property PHONE_NO: string read Get_PHONE_NO write Set_PHONE_NO;
  end;

  // *** employee.EMPLOYEE ***
  IEMPLOYEE = interface
  ['{GUID}']
    function Get_EMP_NO: SmallInt;
    procedure Set_EMP_NO(const Value: SmallInt);
    function Get_FIRST_NAME: string;
    procedure Set_FIRST_NAME(const Value: string);
    function Get_LAST_NAME: string;
    procedure Set_LAST_NAME(const Value: string);
    function Get_PHONE_EXT: string;
    procedure Set_PHONE_EXT(const Value: string);
    function Get_HIRE_DATE: TDateTime;
    procedure Set_HIRE_DATE(const Value: TDateTime);
    function Get_DEPT_NO: string;
    procedure Set_DEPT_NO(const Value: string);
    function Get_JOB_CODE: string;
    procedure Set_JOB_CODE(const Value: string);
    function Get_JOB_GRADE: SmallInt;
    procedure Set_JOB_GRADE(const Value: SmallInt);
    function Get_JOB_COUNTRY: string;
    procedure Set_JOB_COUNTRY(const Value: string);
    function Get_SALARY: double;
    procedure Set_SALARY(const Value: double);
    function Get_FULL_NAME: string;
    procedure Set_FULL_NAME(const Value: string);

    property EMP_NO: SmallInt read Get_EMP_NO write Set_EMP_NO;
    property FIRST_NAME: string read Get_FIRST_NAME write Set_FIRST_NAME;
    property LAST_NAME: string read Get_LAST_NAME write Set_LAST_NAME;
    property PHONE_EXT: string read Get_PHONE_EXT write Set_PHONE_EXT;
    property HIRE_DATE: TDateTime read Get_HIRE_DATE write Set_HIRE_DATE;
    property DEPT_NO: string read Get_DEPT_NO write Set_DEPT_NO;
    property JOB_CODE: string read Get_JOB_CODE write Set_JOB_CODE;
    property JOB_GRADE: SmallInt read Get_JOB_GRADE write Set_JOB_GRADE;
    property JOB_COUNTRY: string read Get_JOB_COUNTRY write Set_JOB_COUNTRY;
    property SALARY: double read Get_SALARY write Set_SALARY;
    property FULL_NAME: string read Get_FULL_NAME write Set_FULL_NAME;
  end;

  // *** employee.EMPLOYEE_PROJECT ***
  IEMPLOYEE_PROJECT = interface
  ['{GUID}']
    function Get_EMP_NO: SmallInt;
    procedure Set_EMP_NO(const Value: SmallInt);
    function Get_PROJ_ID: string;
    procedure Set_PROJ_ID(const Value: string);

    property EMP_NO: SmallInt read Get_EMP_NO write Set_EMP_NO;
    property PROJ_ID: string read Get_PROJ_ID write Set_PROJ_ID;
  end;

  // *** employee.JOB ***
  IJOB = interface
  ['{GUID}']
    function Get_JOB_CODE: string;
    procedure Set_JOB_CODE(const Value: string);
    function Get_JOB_GRADE: SmallInt;
    procedure Set_JOB_GRADE(const Value: SmallInt);
    function Get_JOB_COUNTRY: string;
    procedure Set_JOB_COUNTRY(const Value: string);
    function Get_JOB_TITLE: string;
    procedure Set_JOB_TITLE(const Value: string);
    function Get_MIN_SALARY: double;
    procedure Set_MIN_SALARY(const Value: double);
    function Get_MAX_SALARY: double;
    procedure Set_MAX_SALARY(const Value: double);
    function Get_JOB_REQUIREMENT: string;
    procedure Set_JOB_REQUIREMENT(const Value: string);
    function Get_LANGUAGE_REQ: string;
    procedure Set_LANGUAGE_REQ(const Value: string);

    property JOB_CODE: string read Get_JOB_CODE write Set_JOB_CODE;
    property JOB_GRADE: SmallInt read Get_JOB_GRADE write Set_JOB_GRADE;
    property JOB_COUNTRY: string read Get_JOB_COUNTRY write Set_JOB_COUNTRY;
    property JOB_TITLE: string read Get_JOB_TITLE write Set_JOB_TITLE;
    property MIN_SALARY: double read Get_MIN_SALARY write Set_MIN_SALARY;
    property MAX_SALARY: double read Get_MAX_SALARY write Set_MAX_SALARY;
    property JOB_REQUIREMENT: string read Get_JOB_REQUIREMENT write Set_JOB_REQUIREMENT;
    property LANGUAGE_REQ: string read Get_LANGUAGE_REQ write Set_LANGUAGE_REQ;
  end;

  // *** employee.PHONE_LIST ***
  IPHONE_LIST = interface
  ['{GUID}']
    function Get_EMP_NO: SmallInt;
    procedure Set_EMP_NO(const Value: SmallInt);
    function Get_FIRST_NAME: string;
    procedure Set_FIRST_NAME(const Value: string);
    function Get_LAST_NAME: string;
    procedure Set_LAST_NAME(const Value: string);
    function Get_PHONE_EXT: string;
    procedure Set_PHONE_EXT(const Value: string);
    function Get_LOCATION: string;
    procedure Set_LOCATION(const Value: string);
    function Get_PHONE_NO: string;
    procedure Set_PHONE_NO(const Value: string);

    property EMP_NO: SmallInt read Get_EMP_NO write Set_EMP_NO;
    property FIRST_NAME: string read Get_FIRST_NAME write Set_FIRST_NAME;
    property LAST_NAME: string read Get_LAST_NAME write Set_LAST_NAME;
    property PHONE_EXT: string read Get_PHONE_EXT write Set_PHONE_EXT;
    property LOCATION: string read Get_LOCATION write Set_LOCATION;
    property PHONE_NO: string read Get_PHONE_NO write Set_PHONE_NO;
  end;

  // *** employee.PROJ_DEPT_BUDGET ***
  IPROJ_DEPT_BUDGET = interface
  ['{GUID}']
    function Get_FISCAL_YEAR: Integer;
    procedure Set_FISCAL_YEAR(const Value: Integer);
    function Get_PROJ_ID: string;
    procedure Set_PROJ_ID(const Value: string);
    function Get_DEPT_NO: string;
    procedure Set_DEPT_NO(const Value: string);
    function Get_QUART_HEAD_CNT: Integer;
    procedure Set_QUART_HEAD_CNT(const Value: Integer);
    function Get_PROJECTED_BUDGET: double;
    procedure Set_PROJECTED_BUDGET(const Value: double);

    property FISCAL_YEAR: Integer read Get_FISCAL_YEAR write Set_FISCAL_YEAR;
    property PROJ_ID: string read Get_PROJ_ID write Set_PROJ_ID;
    property DEPT_NO: string read Get_DEPT_NO write Set_DEPT_NO;
    property QUART_HEAD_CNT: Integer read Get_QUART_HEAD_CNT write Set_QUART_HEAD_CNT;
    property PROJECTED_BUDGET: double read Get_PROJECTED_BUDGET write Set_PROJECTED_BUDGET;
  end;

  // *** employee.PROJECT ***
  IPROJECT = interface
  ['{GUID}']
    function Get_PROJ_ID: string;
    procedure Set_PROJ_ID(const Value: string);
    function Get_PROJ_NAME: string;
    procedure Set_PROJ_NAME(const Value: string);
    function Get_PROJ_DESC: string;
    procedure Set_PROJ_DESC(const Value: string);
    function Get_TEAM_LEADER: SmallInt;
    procedure Set_TEAM_LEADER(const Value: SmallInt);
    function Get_PRODUCT: string;
    procedure Set_PRODUCT(const Value: string);

    property PROJ_ID: string read Get_PROJ_ID write Set_PROJ_ID;
    property PROJ_NAME: string read Get_PROJ_NAME write Set_PROJ_NAME;
    property PROJ_DESC: string read Get_PROJ_DESC write Set_PROJ_DESC;
    property TEAM_LEADER: SmallInt read Get_TEAM_LEADER write Set_TEAM_LEADER;
    property PRODUCT: string read Get_PRODUCT write Set_PRODUCT;
  end;

  // *** employee.SALARY_HISTORY ***
  ISALARY_HISTORY = interface
  ['{GUID}']
    function Get_EMP_NO: SmallInt;
    procedure Set_EMP_NO(const Value: SmallInt);
    function Get_CHANGE_DATE: TDateTime;
    procedure Set_CHANGE_DATE(const Value: TDateTime);
    function Get_UPDATER_ID: string;
    procedure Set_UPDATER_ID(const Value: string);
    function Get_OLD_SALARY: double;
    procedure Set_OLD_SALARY(const Value: double);
    function Get_PERCENT_CHANGE: double;
    procedure Set_PERCENT_CHANGE(const Value: double);
    function Get_NEW_SALARY: double;
    procedure Set_NEW_SALARY(const Value: double);

    property EMP_NO: SmallInt read Get_EMP_NO write Set_EMP_NO;
    property CHANGE_DATE: TDateTime read Get_CHANGE_DATE write Set_CHANGE_DATE;
    property UPDATER_ID: string read Get_UPDATER_ID write Set_UPDATER_ID;
    property OLD_SALARY: double read Get_OLD_SALARY write Set_OLD_SALARY;
    property PERCENT_CHANGE: double read Get_PERCENT_CHANGE write Set_PERCENT_CHANGE;
    property NEW_SALARY: double read Get_NEW_SALARY write Set_NEW_SALARY;
  end;

  // *** employee.SALES ***
  ISALES = interface
  ['{GUID}']
    function Get_PO_NUMBER: string;
    procedure Set_PO_NUMBER(const Value: string);
    function Get_CUST_NO: Integer;
    procedure Set_CUST_NO(const Value: Integer);
    function Get_SALES_REP: SmallInt;
    procedure Set_SALES_REP(const Value: SmallInt);
    function Get_ORDER_STATUS: string;
    procedure Set_ORDER_STATUS(const Value: string);
    function Get_ORDER_DATE: TDateTime;
    procedure Set_ORDER_DATE(const Value: TDateTime);
    function Get_SHIP_DATE: TDateTime;
    procedure Set_SHIP_DATE(const Value: TDateTime);
    function Get_DATE_NEEDED: TDateTime;
    procedure Set_DATE_NEEDED(const Value: TDateTime);
    function Get_PAID: string;
    procedure Set_PAID(const Value: string);
    function Get_QTY_ORDERED: Integer;
    procedure Set_QTY_ORDERED(const Value: Integer);
    function Get_TOTAL_VALUE: double;
    procedure Set_TOTAL_VALUE(const Value: double);
    function Get_DISCOUNT: single;
    procedure Set_DISCOUNT(const Value: single);
    function Get_ITEM_TYPE: string;
    procedure Set_ITEM_TYPE(const Value: string);
    function Get_AGED: double;
    procedure Set_AGED(const Value: double);

    property PO_NUMBER: string read Get_PO_NUMBER write Set_PO_NUMBER;
    property CUST_NO: Integer read Get_CUST_NO write Set_CUST_NO;
    property SALES_REP: SmallInt read Get_SALES_REP write Set_SALES_REP;
    property ORDER_STATUS: string read Get_ORDER_STATUS write Set_ORDER_STATUS;
    property ORDER_DATE: TDateTime read Get_ORDER_DATE write Set_ORDER_DATE;
    property SHIP_DATE: TDateTime read Get_SHIP_DATE write Set_SHIP_DATE;
    property DATE_NEEDED: TDateTime read Get_DATE_NEEDED write Set_DATE_NEEDED;
    property PAID: string read Get_PAID write Set_PAID;
    property QTY_ORDERED: Integer read Get_QTY_ORDERED write Set_QTY_ORDERED;
    property TOTAL_VALUE: double read Get_TOTAL_VALUE write Set_TOTAL_VALUE;
    property DISCOUNT: single read Get_DISCOUNT write Set_DISCOUNT;
    property ITEM_TYPE: string read Get_ITEM_TYPE write Set_ITEM_TYPE;
    property AGED: double read Get_AGED write Set_AGED;
  end;
